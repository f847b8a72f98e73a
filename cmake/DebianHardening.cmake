# The Release build takes Debian's hardening flags from dpkg-buildflags, as a package built by
# dpkg-buildpackage would: fortified string and memory calls, the stack protector, a
# read-only relocation table bound at start-up (-z relro -z now) and a position-independent
# executable. Only the hardening is taken: the optimisation stays the build type's own, and
# the debugging and path-mapping options, which depend on the build folder, stay out.
if(NOT CMAKE_BUILD_TYPE STREQUAL "Release")
  return()
endif()

find_program(DPKG_BUILDFLAGS dpkg-buildflags)
if(NOT DPKG_BUILDFLAGS)
  message(STATUS "dpkg-buildflags not found: the Release build is not hardened")
  return()
endif()

function(tallyvane_buildflags kind out)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
            ${DPKG_BUILDFLAGS} --get ${kind}
    OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  separate_arguments(flags UNIX_COMMAND "${flags}")
  set(${out} ${flags} PARENT_SCOPE)
endfunction()

tallyvane_buildflags(CPPFLAGS cppflags)
tallyvane_buildflags(CXXFLAGS cxxflags)
tallyvane_buildflags(LDFLAGS ldflags)
# Of the compiler flags, those that harden; -g, -O2 and -ffile-prefix-map are not hardening.
list(FILTER cxxflags INCLUDE REGEX "^-(fstack-|fcf-protection|Wformat|Werror=format)")
# Of the linker flags, the -z ones (relro, now).
list(FILTER ldflags INCLUDE REGEX "^-Wl,-z,")
list(JOIN cppflags " " cppflags)
list(JOIN cxxflags " " cxxflags)
list(JOIN ldflags " " ldflags)
string(APPEND CMAKE_CXX_FLAGS_RELEASE " ${cppflags} ${cxxflags}")
string(APPEND CMAKE_EXE_LINKER_FLAGS_RELEASE " ${ldflags}")
string(APPEND CMAKE_SHARED_LINKER_FLAGS_RELEASE " ${ldflags}")
# A MODULE library (the GTK port) links with its own flags, which the others do not reach.
string(APPEND CMAKE_MODULE_LINKER_FLAGS_RELEASE " ${ldflags}")

# PIE explicitly, whatever the compiler's default.
include(CheckPIESupported)
check_pie_supported(LANGUAGES CXX)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)

// The process entry routine of an executable on GTK: the framework's run sequence on this port.
#include "Backend.h"

int main(int argc, char** argv) { return AfxWinMain(argc, argv, tallyvane::gtk::ThePort()); }

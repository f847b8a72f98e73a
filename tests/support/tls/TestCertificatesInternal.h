// Certificates of a second test CA that no client trusts (for ServerCertificate::Untrusted).
#pragma once

#include "TlsTestServer.h"

namespace tallyvane::testing {
const TestCertificates& UntrustedTestCertificates();
}

// The seven values the registry benchmarks look up, as one prefix holds them.
#pragma once

#include "WinePrefix.h"

namespace tallyvane::bench {

inline testing::UserRegText& AddLicenseValues(testing::UserRegText& text) {
    return text.String(u"Account", u"A-1234")
        .String(u"AccountName", u"\u5c71\u7530 \u592a\u90ce")
        .String(u"SubscriptionType", u"standard")
        .ExpandString(u"Tech", u"%HOME%\\tech")
        .String(u"TechInfo", u"info")
        .String(u"Term", u"2026-12-31")
        .String(u"TimeStamp", u"1797385699");
}

}  // namespace tallyvane::bench

#include "ClientConfig.h"

#include "ProxyFromEnvironment.h"

namespace tallyvane::api {

web::http::client::http_client_config ClientConfigFor(const web::uri& target) {
    web::http::client::http_client_config config;
    config.set_max_redirects(0);
    if (const auto proxy =
            HttpsProxyFromEnvironment(utility::conversions::to_utf8string(target.host()))) {
        config.set_proxy(web::web_proxy(web::uri(utility::conversions::to_string_t(*proxy))));
    }
    return config;
}

}  // namespace tallyvane::api

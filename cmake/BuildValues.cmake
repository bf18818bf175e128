# Addresses of the maker's services. Until the real ones are known the defaults
# use the reserved .invalid domain, so no build ever talks to a third party.
set(PELLOMIR2_SERVICE_BASE_URL "https://service.quorvane.invalid" CACHE STRING
    "Base address of the update and offer service (https; scheme and host, no trailing slash)")
# The check refuses anything else at run time, so a build with it could never check.
if(NOT PELLOMIR2_SERVICE_BASE_URL MATCHES "^https://[^/]+$"
   AND NOT PELLOMIR2_SERVICE_BASE_URL MATCHES "^http://(127\\.0\\.0\\.1|\\[::1\\])(:[0-9]+)?$")
    message(FATAL_ERROR "PELLOMIR2_SERVICE_BASE_URL must be an https address (plain http only for 127.0.0.1 or [::1]), "
                        "without a trailing slash: ${PELLOMIR2_SERVICE_BASE_URL}")
endif()
set(PELLOMIR2_WEBSITE_URL "https://www.quorvane.invalid" CACHE STRING
    "The maker's web site (support page)")
set(PELLOMIR2_LINK_HOST_URL "https://go.quorvane.invalid" CACHE STRING
    "The maker's short-link host (scheme and host, no trailing slash); the user manual is a fixed path on it")
set(PELLOMIR2_AAX_IDENTIFIER "com.quorvane.pellomir2" CACHE STRING
    "AAX effect identifier (reverse-domain form)")
set(PELLOMIR2_LV2_URI "https://www.quorvane.invalid/plugins/pellomir-2" CACHE STRING
    "Absolute URI of the LV2 plug-in")

# Addresses of the maker's services. Until the real ones are known the defaults
# use the reserved .invalid domain, so no build ever talks to a third party.
set(PELLOMIR2_SERVICE_BASE_URL "https://service.quorvane.invalid" CACHE STRING
    "Base address of the update and offer service (scheme and host, no trailing slash)")
set(PELLOMIR2_WEBSITE_URL "https://www.quorvane.invalid" CACHE STRING
    "The maker's web site (support page)")
set(PELLOMIR2_LINK_HOST_URL "https://go.quorvane.invalid" CACHE STRING
    "The maker's short-link host (scheme and host, no trailing slash); the user manual is a fixed path on it")
set(PELLOMIR2_AAX_IDENTIFIER "com.quorvane.pellomir2" CACHE STRING
    "AAX effect identifier (reverse-domain form)")
set(PELLOMIR2_LV2_URI "https://www.quorvane.invalid/plugins/pellomir-2" CACHE STRING
    "Absolute URI of the LV2 plug-in")

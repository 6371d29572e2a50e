# The product's compiled-in constants, set by a packager as cache variables (build settings: the program
# itself reads no file, option or environment variable). The defaults are the product's own values.
# A value the program would misread stops the configure here instead of giving a program that fails
# later: every origin comparison of the workspace is against the origin's ASCII serialisation, so the
# origin must be in that form (lower case, no default port, no path or trailing "/").
set(MUREL_WEB_ORIGIN "https://workspaces.murel-financas.example.com"
  CACHE STRING "origin of the web application: https:// and the host, no path or trailing /")
set(MUREL_UPDATE_ENDPOINT "https://updates.murel-financas.example.com/stable/{{target}}/{{arch}}/latest.json"
  CACHE STRING "update feed endpoint (https); {{target}} and {{arch}} are filled in by the program")
set(MUREL_UPDATE_PUBKEY
  "dW50cnVzdGVkIGNvbW1lbnQ6IG1pbmlzaWduIHB1YmxpYyBrZXkgOEFGMjZBNzY2OTZFQzE5QQpSV1Nhd1c1cGRtcnlpdDN4alBWRjN2RGFETTRGcDlLNi9rUWhPaFEvZWVNNnhnZ0ZDK3lmSWh6MQo="
  CACHE STRING "Base64 text of the minisign public-key file whose secret key signs the releases (base64 -w0 key.pub)")

set(host "[a-z0-9]([a-z0-9.-]*[a-z0-9])?(:[1-9][0-9]*)?")
if(NOT MUREL_WEB_ORIGIN MATCHES "^https://${host}$" OR MUREL_WEB_ORIGIN MATCHES ":443$")
  message(FATAL_ERROR "MUREL_WEB_ORIGIN=${MUREL_WEB_ORIGIN} is not an https origin in its serialised form "
    "(https://host or https://host:port, lower case, no default port, path or trailing /)")
endif()
if(NOT MUREL_UPDATE_ENDPOINT MATCHES "^https://${host}/[A-Za-z0-9._~/{}%?=&+-]*$")
  message(FATAL_ERROR "MUREL_UPDATE_ENDPOINT=${MUREL_UPDATE_ENDPOINT} is not an https address")
endif()
if(NOT MUREL_UPDATE_PUBKEY MATCHES "^[A-Za-z0-9+/]+=*$")
  message(FATAL_ERROR "MUREL_UPDATE_PUBKEY is not Base64 text (give the key file as base64 -w0 key.pub writes it)")
endif()
unset(host)

# The product program's constants as compile definitions (main.cpp reads them).
set(MUREL_PRODUCT_DEFINITIONS
  "MUREL_WEB_ORIGIN=\"${MUREL_WEB_ORIGIN}\""
  "MUREL_UPDATE_ENDPOINT=\"${MUREL_UPDATE_ENDPOINT}\""
  "MUREL_UPDATE_PUBKEY=\"${MUREL_UPDATE_PUBKEY}\"")

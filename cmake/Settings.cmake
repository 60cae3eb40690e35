# Build settings: where the embedded resources come from, the update server and the contact address.

set(VESK_RESOURCE_DIR "${CMAKE_CURRENT_SOURCE_DIR}/../shared/resources"
    CACHE PATH "Folder holding piano/ (the pNNN_hard.ogg / pNNN_soft.ogg recordings) and fonts/ (SpaceGrotesk-Medium.ttf)")
set(VESK_UPDATE_SERVER "updates.vesk.example"
    CACHE STRING "Host name of the update server (the manifest is fetched from https://<host>/updates/vesk.json)")
set(VESK_PRODUCT_SLUG "scale-glissor"
    CACHE STRING "Product slug: the manifest member and the product page /apps/<slug>")
set(VESK_CONTACT_EMAIL "contact@vesk.example"
    CACHE STRING "Contact e-mail address: the About dialog's help text and the plug-ins' maintainer address")

get_filename_component(VESK_RESOURCE_DIR_ABS "${VESK_RESOURCE_DIR}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")

if(NOT IS_DIRECTORY "${VESK_RESOURCE_DIR_ABS}/piano")
    message(FATAL_ERROR "VESK_RESOURCE_DIR: no folder ${VESK_RESOURCE_DIR_ABS}/piano. "
                        "It must hold the 66 piano recordings pNNN_hard.ogg / pNNN_soft.ogg. "
                        "Set -DVESK_RESOURCE_DIR=<folder holding piano/ and fonts/>.")
endif()
file(GLOB VESK_PIANO_FILES "${VESK_RESOURCE_DIR_ABS}/piano/p[0-9][0-9][0-9]_*.ogg")
list(LENGTH VESK_PIANO_FILES VESK_PIANO_COUNT)
if(NOT VESK_PIANO_COUNT EQUAL 66)
    message(FATAL_ERROR "VESK_RESOURCE_DIR: ${VESK_RESOURCE_DIR_ABS}/piano holds ${VESK_PIANO_COUNT} recordings; "
                        "it must hold the 66 files pNNN_hard.ogg / pNNN_soft.ogg.")
endif()
set(VESK_FONT_FILE "${VESK_RESOURCE_DIR_ABS}/fonts/SpaceGrotesk-Medium.ttf")
if(NOT EXISTS "${VESK_FONT_FILE}")
    message(FATAL_ERROR "VESK_RESOURCE_DIR: no file ${VESK_FONT_FILE}. "
                        "The folder ${VESK_RESOURCE_DIR_ABS}/fonts must hold SpaceGrotesk-Medium.ttf.")
endif()

# Both values end up in URLs the program opens: keep them to a strict charset.
if(NOT VESK_UPDATE_SERVER MATCHES "^[A-Za-z0-9]([A-Za-z0-9-]*[A-Za-z0-9])?(\\.[A-Za-z0-9]([A-Za-z0-9-]*[A-Za-z0-9])?)*$")
    message(FATAL_ERROR "VESK_UPDATE_SERVER '${VESK_UPDATE_SERVER}' is not a plain host name (letters, digits, '-' and '.').")
endif()
string(LENGTH "${VESK_UPDATE_SERVER}" _vesk_host_len)
if(_vesk_host_len GREATER 253)
    message(FATAL_ERROR "VESK_UPDATE_SERVER is longer than a host name may be.")
endif()
if(NOT VESK_PRODUCT_SLUG MATCHES "^[a-z0-9]+(-[a-z0-9]+)*$")
    message(FATAL_ERROR "VESK_PRODUCT_SLUG '${VESK_PRODUCT_SLUG}' is not a slug (lower-case letters, digits and single '-').")
endif()
# The contact address is only shown, but the help text is built from it as a literal: keep it plain.
if(NOT VESK_CONTACT_EMAIL MATCHES "^[A-Za-z0-9._+-]+@[A-Za-z0-9]([A-Za-z0-9-]*[A-Za-z0-9])?(\\.[A-Za-z0-9]([A-Za-z0-9-]*[A-Za-z0-9])?)*$")
    message(FATAL_ERROR "VESK_CONTACT_EMAIL '${VESK_CONTACT_EMAIL}' is not a plain e-mail address (name@host).")
endif()

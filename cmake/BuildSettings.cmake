# Build settings: secrets and deployment values that never live in the source. Each is a cache
# variable; a release build passes the real values with -D. They are written into a header inside
# the build tree only.
set(VELANTIS_ENV_PASSPHRASE "" CACHE STRING "Pass phrase of the encrypted environment asset")
set(VELANTIS_FIREBASE_API_KEY "demo-velantis-local-key" CACHE STRING "Web API key of the cloud project")
set(VELANTIS_FIREBASE_APP_ID "1:000000000000:web:0000000000000000" CACHE STRING "Application id in the cloud project")
set(VELANTIS_FIREBASE_MESSAGING_SENDER_ID "000000000000" CACHE STRING "Cloud project number")
set(VELANTIS_FIREBASE_PROJECT_ID "demo-velantis" CACHE STRING "Cloud project id")
set(VELANTIS_FIREBASE_AUTH_DOMAIN "demo-velantis.firebaseapp.com" CACHE STRING "Authentication domain")
set(VELANTIS_FIREBASE_STORAGE_BUCKET "demo-velantis.appspot.com" CACHE STRING "Storage bucket")
set(VELANTIS_FIREBASE_MEASUREMENT_ID "" CACHE STRING "Analytics measurement id")
set(VELANTIS_GOOGLE_CLIENT_ID "" CACHE STRING "Google OAuth client id of the desktop sign-in")
set(VELANTIS_GROQ_FALLBACK_KEYS "" CACHE STRING "Comma-separated fallback keys of the chat service")
# The account that receives plan payments. The defaults are placeholders: a release build sets the
# seller's real account.
set(VELANTIS_PAYMENT_BANK_CODE "MB" CACHE STRING "Receiving bank's short code as VietQR names it")
set(VELANTIS_PAYMENT_ACCOUNT_NUMBER "0000000000" CACHE STRING "Receiving account number")
set(VELANTIS_PAYMENT_ACCOUNT_HOLDER "VELANTIS" CACHE STRING "Receiving account holder's name")
# The update installer is started only when its Authenticode signature chains to this CA (a PEM file,
# embedded at configure time) and its signing certificate's SHA-256 (of the DER form, hex) is this
# one. Either left empty: every installer is refused.
set(VELANTIS_UPDATE_CA_FILE "" CACHE FILEPATH "PEM file of the CA that issues the publisher's code-signing certificate")
set(VELANTIS_UPDATE_LEAF_SHA256 "" CACHE STRING "SHA-256 (hex) of the publisher's code-signing certificate in DER form")
set(VELANTIS_UPDATE_CA_PEM "")
if(VELANTIS_UPDATE_CA_FILE)
  file(READ "${VELANTIS_UPDATE_CA_FILE}" VELANTIS_UPDATE_CA_PEM)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${VELANTIS_UPDATE_CA_FILE}")
endif()

set(VELANTIS_GENERATED_DIR "${CMAKE_BINARY_DIR}/generated")
configure_file("${CMAKE_SOURCE_DIR}/cmake/build_settings.h.in"
               "${VELANTIS_GENERATED_DIR}/velantis/build_settings.h" @ONLY)

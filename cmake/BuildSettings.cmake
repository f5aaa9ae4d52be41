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

set(VELANTIS_GENERATED_DIR "${CMAKE_BINARY_DIR}/generated")
configure_file("${CMAKE_SOURCE_DIR}/cmake/build_settings.h.in"
               "${VELANTIS_GENERATED_DIR}/velantis/build_settings.h" @ONLY)

# The installed version and build number, "version+build": the Windows executable's version block
# carries it, and the application reads it back from there.
set(VELANTIS_VERSION "2.0.7+27" CACHE STRING "Version and build number, as version+build")

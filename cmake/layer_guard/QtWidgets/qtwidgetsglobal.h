// Stands in for Qt Widgets' own global header while the platform layer and the services compile: every
// Widgets header includes it first, so a Widgets include there stops the build here.
#error "Qt Widgets is off limits to velantis_platform and velantis_core (see src/CMakeLists.txt)"

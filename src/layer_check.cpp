// Links the platform layer and the services on their own (see src/CMakeLists.txt): nothing here.

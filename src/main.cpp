// Start-up of the application module.

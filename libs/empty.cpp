// The translation unit of drlLumoraLib until its C API lands: the library carries only the support core.

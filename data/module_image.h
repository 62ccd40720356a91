/* Declares the module's bytes without a size, so sizeof cannot measure them here. */
extern const unsigned char module_image[];

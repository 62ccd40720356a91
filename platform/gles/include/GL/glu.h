// <GL/glu.h> in a build over the fixed-function layer.
#pragma once

#include <GL/gl.h>  // this folder's, first on the include path

#define gluPerspective ffglu_perspective
#define gluBuild2DMipmaps ffglu_build2d_mipmaps

/* The Ogg Vorbis decoder: Debian's stb_vorbis (libstb-dev), compiled once here
   for every platform, the browser's included. */
#include <stb/stb_vorbis.h>

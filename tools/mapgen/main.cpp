// mapgen OUTDIR: writes the ride maps' generated templates under OUTDIR/maps and OUTDIR/meshes.
#include <iostream>

#include "Maps.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: mapgen OUTDIR\n";
    return 2;
  }
  bool ok = mapgen::WriteZelvarra(argv[1]);
  ok = mapgen::WriteAutodromo(argv[1]) && ok;
  return ok ? 0 : 1;
}

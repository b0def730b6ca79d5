/*
 * Passes the command line to author::Run and returns its result.
 */
#include <iostream>

#include "apps/tools/author/Author.h"

int main(int argc, char** argv) {
  return author::Run(argc, argv, std::cout, std::cerr);
}

#include "app/App.h"

int main(int argc, char** argv) { return iw::runApp(argc, argv); }

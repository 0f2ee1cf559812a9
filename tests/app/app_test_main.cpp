// Test entry for the window's tests: the program's own application object, so
// that errors escaping a handler reach the error box as in the program.
#include "app/Application.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    namido::TNamidoApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

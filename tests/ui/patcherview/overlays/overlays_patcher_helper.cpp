// The patcher tests' small box class and patcher makers, built into the GUI tests too, so the cord deleter
// is tested against real cords, patchers and their editing controller.
#include "../../../patcher/patcher_helper.cpp"

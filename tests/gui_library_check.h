// The check every test process runs after each test on the GUI library's state (see gui_library_check.cpp).
#pragma once

/* Appends the check to the test framework's listeners; main calls it once, before the tests run. */
void plix_test_watch_gui_library();

/*
** The icon folder of file kinds as the module keeps it once found: tests point it at a folder of their own
** (0 forgets it, so the next icon looks it up again on the search path).
*/
#pragma once

namespace filekind_private {

void set_iconfolder(short path);

} // namespace filekind_private

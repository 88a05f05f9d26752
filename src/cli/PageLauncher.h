#pragma once

// `page` needs the browser, which korvane-cli does not link: korvane-page runs in this
// process's place with `args` (argv after "page", null-terminated), keeping its
// standard streams and exit status. Returns only when it cannot be started.
int execPageProgram(char** args);

#pragma once
// Resource ids of the program (.rc and code).
#define IDI_APP 1
#define IDB_BANNER 101
#define IDB_BACKGROUND 102

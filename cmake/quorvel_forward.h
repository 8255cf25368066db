// quorvel.h - the whole quorvel library; the headers themselves are in the
// quorvel/ folder beside this file.
#ifndef QUORVEL_FORWARD_H
#define QUORVEL_FORWARD_H
#include "quorvel/quorvel.h"
#endif

#include "drive/files.hpp"
#include "server/session.hpp"

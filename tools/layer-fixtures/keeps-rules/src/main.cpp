#include "app/router.hpp"

#include "app/router.hpp"
#include <gtk/gtk.h>

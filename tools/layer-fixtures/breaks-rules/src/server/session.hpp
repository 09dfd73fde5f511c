#pragma once
#include "framework/app_error.hpp"
#include "app/router.hpp"

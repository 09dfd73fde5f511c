#pragma once
#include "framework/app_error.hpp"

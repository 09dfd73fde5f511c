#pragma once
#include "transfer/upload.hpp"

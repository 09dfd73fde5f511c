/*
 * Reports success at once and leaves the given application untouched.
 */
#include "lib/setup.hpp"

namespace qj {

Expected<void, std::string> setup_app(Application&)
{
    return {};
}

}

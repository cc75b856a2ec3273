#include "browser/text_pad.h"
#include <gtest/gtest.h>

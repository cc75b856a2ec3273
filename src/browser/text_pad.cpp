#include "browser/text_pad.h"

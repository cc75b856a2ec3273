// Fixed-width padding and character replacement of the search texts.
#pragma once

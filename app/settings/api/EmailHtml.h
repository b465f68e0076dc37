#pragma once

// The builders of document mail bodies and the size estimate of a mail, for the areas that write
// mails.

#include "settings/gmail/EmailHtml.h"

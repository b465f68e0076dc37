#pragma once

// Sending mail from the user's connected Gmail account, for the areas that send documents: the
// service and its provider, the attachment form, the limits of one message and its failure texts.

#include "settings/api/GmailMessage.h"
#include "settings/api/GmailProviders.h"
#include "settings/api/GmailService.h"

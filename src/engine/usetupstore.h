#pragma once
// Store routines of the setup lists, in three units: currencies, accounts,
// payees and categories.
#include "engine/uaccountstore.h"
#include "engine/ucurrencystore.h"
#include "engine/uitemstore.h"

#pragma once

// Every record of the shared catalogue. Prefer the group header a file needs.

#include "core/models/CompanyRecords.h"
#include "domain/catalogue/FinanceRecords.h"
#include "domain/catalogue/FleetRecords.h"
#include "domain/catalogue/GpsRecords.h"
#include "domain/catalogue/PayrollRecords.h"
#include "domain/catalogue/PlaceSearchRecords.h"
#include "domain/catalogue/TachographRecords.h"
#include "domain/catalogue/WorkOrderRecords.h"

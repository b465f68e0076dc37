#pragma once

// Every domain enumeration of the application, with its stored values, labels and fixed fields.

#include "core/enums/AuthEnums.h"
#include "core/enums/StartupEnums.h"
#include "domain/catalogue/FinanceEnums.h"
#include "domain/catalogue/FleetEnums.h"
#include "domain/catalogue/GpsEnums.h"
#include "domain/catalogue/HomeEnums.h"
#include "domain/catalogue/RoutingEnums.h"
#include "domain/catalogue/ScanEnums.h"
#include "domain/catalogue/TachographEnums.h"
#include "domain/catalogue/TariffEnums.h"
#include "domain/catalogue/WorkOrderEnums.h"
#include "domain/catalogue/WorkerEnums.h"

/*
 * Finds the time zone of a coordinate by taking the zone of the nearest town in a fixed table.
 * lookup refuses coordinates out of range, measures the great-circle distance to each town with
 * haversineKm and keeps the closest one within maxDistanceKm. No border lines are involved, so the
 * accuracy near a border depends on which towns are listed there. The table is constant and
 * nothing else is shared, so calls may run in parallel.
 */
#include "functions/StopTimeZoneTable.h"

#include <cmath>

namespace quorvane::backend::StopTimeZoneTable {

namespace {

// One table row. The fields are filled by position, and swapped coordinates would still compile,
// so a new row must keep the order name, latitude, longitude, zone. A town added near a border
// moves the line where the answer changes, so it usually needs a counterpart on the other side.
// Plain literals and doubles let the whole table be constexpr.
struct Town
{
    // Returned to the caller with the match but not used in the search. Names shared by two towns
    // are told apart in the text, as with "Brest" and "Brest (France)".
    const char *name;
    // Decimal degrees, north positive. Three decimals place a town to about 0.1 km, since 0.001
    // degrees of latitude is about 111 m.
    double lat;
    // Decimal degrees, east positive and west negative: Bordeaux is -0.579.
    double lng;
    // An IANA time zone name, handed on as it stands. A misspelt one would not be noticed here,
    // because the lookup never resolves it.
    const char *zone;
};

// Towns of the road-freight area; those near a border between different clocks (WET/CET,
// CET/EET, EET/Turkey, EET/Minsk and Moscow) are listed on both sides.
constexpr Town towns[] = {
    {"Sofia", 42.698, 23.322, "Europe/Sofia"}, {"Plovdiv", 42.144, 24.750, "Europe/Sofia"},
    {"Varna", 43.214, 27.915, "Europe/Sofia"}, {"Burgas", 42.505, 27.462, "Europe/Sofia"},
    {"Ruse", 43.856, 25.971, "Europe/Sofia"}, {"Vidin", 43.990, 22.882, "Europe/Sofia"},
    {"Blagoevgrad", 42.021, 23.094, "Europe/Sofia"}, {"Kulata", 41.390, 23.360, "Europe/Sofia"},
    {"Haskovo", 41.934, 25.556, "Europe/Sofia"}, {"Svilengrad", 41.767, 26.200, "Europe/Sofia"},
    {"Kyustendil", 42.284, 22.691, "Europe/Sofia"}, {"Dragoman", 42.922, 22.931, "Europe/Sofia"},
    {"Malko Tarnovo", 41.979, 27.525, "Europe/Sofia"}, {"Petrich", 41.398, 23.207, "Europe/Sofia"},

    {"Bucharest", 44.426, 26.102, "Europe/Bucharest"}, {"Cluj-Napoca", 46.771, 23.623, "Europe/Bucharest"},
    {"Timisoara", 45.749, 21.227, "Europe/Bucharest"}, {"Constanta", 44.160, 28.634, "Europe/Bucharest"},
    {"Iasi", 47.158, 27.601, "Europe/Bucharest"}, {"Giurgiu", 43.903, 25.969, "Europe/Bucharest"},
    {"Calafat", 43.990, 22.934, "Europe/Bucharest"}, {"Oradea", 47.047, 21.918, "Europe/Bucharest"},
    {"Arad", 46.186, 21.312, "Europe/Bucharest"}, {"Brasov", 45.657, 25.601, "Europe/Bucharest"},
    {"Craiova", 44.319, 23.796, "Europe/Bucharest"}, {"Drobeta-Turnu Severin", 44.631, 22.656, "Europe/Bucharest"},
    {"Satu Mare", 47.792, 22.885, "Europe/Bucharest"}, {"Nadlac", 46.167, 20.750, "Europe/Bucharest"},

    {"Athens", 37.984, 23.728, "Europe/Athens"}, {"Thessaloniki", 40.640, 22.944, "Europe/Athens"},
    {"Alexandroupoli", 40.848, 25.874, "Europe/Athens"}, {"Orestiada", 41.503, 26.531, "Europe/Athens"},
    {"Ioannina", 39.665, 20.853, "Europe/Athens"}, {"Patras", 38.246, 21.735, "Europe/Athens"},
    {"Heraklion", 35.339, 25.144, "Europe/Athens"}, {"Kavala", 40.937, 24.413, "Europe/Athens"},
    {"Florina", 40.782, 21.409, "Europe/Athens"}, {"Kilkis", 40.993, 22.875, "Europe/Athens"},
    {"Igoumenitsa", 39.506, 20.265, "Europe/Athens"}, {"Serres", 41.086, 23.548, "Europe/Athens"},
    {"Sidirokastro", 41.236, 23.389, "Europe/Athens"}, {"Drama", 41.150, 24.147, "Europe/Athens"},

    {"Istanbul", 41.008, 28.978, "Europe/Istanbul"}, {"Edirne", 41.677, 26.556, "Europe/Istanbul"},
    {"Kapikule", 41.718, 26.357, "Europe/Istanbul"}, {"Kirklareli", 41.735, 27.225, "Europe/Istanbul"},
    {"Ipsala", 40.921, 26.383, "Europe/Istanbul"}, {"Ankara", 39.934, 32.860, "Europe/Istanbul"},
    {"Izmir", 38.423, 27.143, "Europe/Istanbul"}, {"Antalya", 36.897, 30.713, "Europe/Istanbul"},
    {"Bursa", 40.188, 29.061, "Europe/Istanbul"}, {"Trabzon", 41.003, 39.717, "Europe/Istanbul"},
    {"Gaziantep", 37.066, 37.383, "Europe/Istanbul"}, {"Kayseri", 38.720, 35.487, "Europe/Istanbul"},

    {"Skopje", 41.998, 21.425, "Europe/Skopje"}, {"Bitola", 41.031, 21.334, "Europe/Skopje"},
    {"Strumica", 41.438, 22.643, "Europe/Skopje"}, {"Kumanovo", 42.132, 21.714, "Europe/Skopje"},
    {"Gevgelija", 41.141, 22.503, "Europe/Skopje"}, {"Kriva Palanka", 42.202, 22.331, "Europe/Skopje"},

    {"Belgrade", 44.787, 20.457, "Europe/Belgrade"}, {"Nis", 43.320, 21.896, "Europe/Belgrade"},
    {"Novi Sad", 45.267, 19.833, "Europe/Belgrade"}, {"Subotica", 46.100, 19.665, "Europe/Belgrade"},
    {"Dimitrovgrad", 43.016, 22.776, "Europe/Belgrade"}, {"Zajecar", 43.904, 22.276, "Europe/Belgrade"},
    {"Vranje", 42.551, 21.900, "Europe/Belgrade"}, {"Pristina", 42.663, 21.165, "Europe/Belgrade"},
    {"Vrsac", 45.117, 21.303, "Europe/Belgrade"}, {"Kladovo", 44.607, 22.612, "Europe/Belgrade"},
    {"Pirot", 43.153, 22.585, "Europe/Belgrade"},

    {"Podgorica", 42.441, 19.263, "Europe/Podgorica"}, {"Tirana", 41.327, 19.819, "Europe/Tirane"},
    {"Korce", 40.616, 20.778, "Europe/Tirane"}, {"Kakavia", 39.913, 20.329, "Europe/Tirane"},
    {"Sarajevo", 43.856, 18.413, "Europe/Sarajevo"}, {"Banja Luka", 44.772, 17.191, "Europe/Sarajevo"},
    {"Zagreb", 45.815, 15.982, "Europe/Zagreb"}, {"Split", 43.508, 16.440, "Europe/Zagreb"},
    {"Rijeka", 45.327, 14.442, "Europe/Zagreb"}, {"Osijek", 45.551, 18.694, "Europe/Zagreb"},
    {"Dubrovnik", 42.650, 18.094, "Europe/Zagreb"}, {"Ljubljana", 46.056, 14.506, "Europe/Ljubljana"},
    {"Maribor", 46.554, 15.646, "Europe/Ljubljana"},

    {"Budapest", 47.498, 19.040, "Europe/Budapest"}, {"Szeged", 46.253, 20.141, "Europe/Budapest"},
    {"Debrecen", 47.531, 21.627, "Europe/Budapest"}, {"Gyor", 47.687, 17.650, "Europe/Budapest"},
    {"Pecs", 46.073, 18.232, "Europe/Budapest"}, {"Nyiregyhaza", 47.955, 21.717, "Europe/Budapest"},
    {"Mako", 46.220, 20.478, "Europe/Budapest"}, {"Zahony", 48.410, 22.176, "Europe/Budapest"},
    {"Bratislava", 48.148, 17.107, "Europe/Bratislava"}, {"Kosice", 48.716, 21.261, "Europe/Bratislava"},
    {"Zilina", 49.223, 18.740, "Europe/Bratislava"}, {"Vysne Nemecke", 48.661, 22.267, "Europe/Bratislava"},
    {"Prague", 50.075, 14.438, "Europe/Prague"}, {"Brno", 49.195, 16.607, "Europe/Prague"},
    {"Ostrava", 49.820, 18.262, "Europe/Prague"}, {"Plzen", 49.738, 13.373, "Europe/Prague"},
    {"Vienna", 48.208, 16.373, "Europe/Vienna"}, {"Graz", 47.071, 15.439, "Europe/Vienna"},
    {"Linz", 48.306, 14.286, "Europe/Vienna"}, {"Salzburg", 47.809, 13.055, "Europe/Vienna"},
    {"Innsbruck", 47.269, 11.404, "Europe/Vienna"}, {"Klagenfurt", 46.624, 14.308, "Europe/Vienna"},

    {"Berlin", 52.520, 13.405, "Europe/Berlin"}, {"Munich", 48.137, 11.575, "Europe/Berlin"},
    {"Hamburg", 53.551, 9.993, "Europe/Berlin"}, {"Frankfurt", 50.110, 8.682, "Europe/Berlin"},
    {"Cologne", 50.938, 6.960, "Europe/Berlin"}, {"Stuttgart", 48.776, 9.183, "Europe/Berlin"},
    {"Nuremberg", 49.452, 11.077, "Europe/Berlin"}, {"Dresden", 51.050, 13.738, "Europe/Berlin"},
    {"Leipzig", 51.340, 12.375, "Europe/Berlin"}, {"Hanover", 52.376, 9.738, "Europe/Berlin"},
    {"Passau", 48.566, 13.431, "Europe/Berlin"}, {"Rosenheim", 47.857, 12.118, "Europe/Berlin"},
    {"Frankfurt (Oder)", 52.347, 14.550, "Europe/Berlin"}, {"Rostock", 54.092, 12.099, "Europe/Berlin"},

    {"Warsaw", 52.230, 21.012, "Europe/Warsaw"}, {"Krakow", 50.065, 19.945, "Europe/Warsaw"},
    {"Wroclaw", 51.108, 17.039, "Europe/Warsaw"}, {"Poznan", 52.406, 16.925, "Europe/Warsaw"},
    {"Gdansk", 54.352, 18.646, "Europe/Warsaw"}, {"Lodz", 51.759, 19.456, "Europe/Warsaw"},
    {"Lublin", 51.247, 22.568, "Europe/Warsaw"}, {"Rzeszow", 50.041, 21.999, "Europe/Warsaw"},
    {"Bialystok", 53.133, 23.169, "Europe/Warsaw"}, {"Szczecin", 53.428, 14.553, "Europe/Warsaw"},
    {"Terespol", 52.076, 23.616, "Europe/Warsaw"}, {"Przemysl", 49.784, 22.767, "Europe/Warsaw"},
    {"Suwalki", 54.102, 22.930, "Europe/Warsaw"}, {"Hrubieszow", 50.809, 23.892, "Europe/Warsaw"},

    {"Vilnius", 54.687, 25.280, "Europe/Vilnius"}, {"Kaunas", 54.899, 23.904, "Europe/Vilnius"},
    {"Klaipeda", 55.703, 21.144, "Europe/Vilnius"}, {"Kalvarija", 54.415, 23.227, "Europe/Vilnius"},
    {"Riga", 56.950, 24.105, "Europe/Riga"}, {"Tallinn", 59.437, 24.754, "Europe/Tallinn"},
    {"Tartu", 58.378, 26.729, "Europe/Tallinn"},
    {"Minsk", 53.904, 27.562, "Europe/Minsk"}, {"Brest", 52.097, 23.734, "Europe/Minsk"},
    {"Grodno", 53.678, 23.830, "Europe/Minsk"},
    {"Kyiv", 50.450, 30.524, "Europe/Kyiv"}, {"Lviv", 49.839, 24.030, "Europe/Kyiv"},
    {"Odesa", 46.482, 30.723, "Europe/Kyiv"}, {"Uzhhorod", 48.621, 22.288, "Europe/Kyiv"},
    {"Kharkiv", 49.994, 36.230, "Europe/Kyiv"}, {"Chernivtsi", 48.292, 25.936, "Europe/Kyiv"},
    {"Kovel", 51.215, 24.711, "Europe/Kyiv"}, {"Mostyska", 49.794, 23.149, "Europe/Kyiv"},
    {"Chisinau", 47.011, 28.864, "Europe/Chisinau"}, {"Balti", 47.762, 27.929, "Europe/Chisinau"},
    {"Moscow", 55.756, 37.617, "Europe/Moscow"}, {"Saint Petersburg", 59.939, 30.316, "Europe/Moscow"},
    {"Smolensk", 54.782, 32.045, "Europe/Moscow"}, {"Kaliningrad", 54.710, 20.452, "Europe/Kaliningrad"},

    {"Rome", 41.903, 12.496, "Europe/Rome"}, {"Milan", 45.464, 9.190, "Europe/Rome"},
    {"Turin", 45.070, 7.687, "Europe/Rome"}, {"Venice", 45.441, 12.316, "Europe/Rome"},
    {"Bologna", 44.494, 11.343, "Europe/Rome"}, {"Naples", 40.852, 14.268, "Europe/Rome"},
    {"Bari", 41.117, 16.872, "Europe/Rome"}, {"Palermo", 38.116, 13.361, "Europe/Rome"},
    {"Trieste", 45.650, 13.777, "Europe/Rome"}, {"Bolzano", 46.498, 11.355, "Europe/Rome"},
    {"Zurich", 47.377, 8.541, "Europe/Zurich"}, {"Geneva", 46.204, 6.143, "Europe/Zurich"},
    {"Bern", 46.948, 7.447, "Europe/Zurich"},
    {"Paris", 48.857, 2.352, "Europe/Paris"}, {"Lyon", 45.764, 4.836, "Europe/Paris"},
    {"Marseille", 43.296, 5.370, "Europe/Paris"}, {"Bordeaux", 44.838, -0.579, "Europe/Paris"},
    {"Lille", 50.629, 3.057, "Europe/Paris"}, {"Strasbourg", 48.573, 7.752, "Europe/Paris"},
    {"Toulouse", 43.605, 1.444, "Europe/Paris"}, {"Nantes", 47.218, -1.554, "Europe/Paris"},
    {"Brest (France)", 48.390, -4.486, "Europe/Paris"}, {"Calais", 50.951, 1.858, "Europe/Paris"},
    {"Bayonne", 43.493, -1.475, "Europe/Paris"}, {"Perpignan", 42.699, 2.895, "Europe/Paris"},
    {"Brussels", 50.850, 4.352, "Europe/Brussels"}, {"Antwerp", 51.219, 4.402, "Europe/Brussels"},
    {"Liege", 50.633, 5.567, "Europe/Brussels"},
    {"Amsterdam", 52.368, 4.904, "Europe/Amsterdam"}, {"Rotterdam", 51.924, 4.478, "Europe/Amsterdam"},
    {"Eindhoven", 51.441, 5.470, "Europe/Amsterdam"}, {"Groningen", 53.219, 6.567, "Europe/Amsterdam"},
    {"Luxembourg", 49.612, 6.130, "Europe/Luxembourg"},
    {"Copenhagen", 55.676, 12.568, "Europe/Copenhagen"}, {"Aarhus", 56.157, 10.211, "Europe/Copenhagen"},
    {"Padborg", 54.826, 9.361, "Europe/Copenhagen"},
    {"Stockholm", 59.329, 18.069, "Europe/Stockholm"}, {"Gothenburg", 57.709, 11.975, "Europe/Stockholm"},
    {"Malmo", 55.605, 13.004, "Europe/Stockholm"}, {"Haparanda", 65.836, 24.137, "Europe/Stockholm"},
    {"Oslo", 59.914, 10.752, "Europe/Oslo"}, {"Bergen", 60.392, 5.322, "Europe/Oslo"},
    {"Helsinki", 60.170, 24.938, "Europe/Helsinki"}, {"Tampere", 61.498, 23.761, "Europe/Helsinki"},
    {"Oulu", 65.012, 25.471, "Europe/Helsinki"}, {"Tornio", 65.848, 24.146, "Europe/Helsinki"},
    {"Vaalimaa", 60.567, 27.850, "Europe/Helsinki"},

    {"Madrid", 40.417, -3.704, "Europe/Madrid"}, {"Barcelona", 41.385, 2.173, "Europe/Madrid"},
    {"Valencia", 39.470, -0.376, "Europe/Madrid"}, {"Seville", 37.389, -5.984, "Europe/Madrid"},
    {"Bilbao", 43.263, -2.935, "Europe/Madrid"}, {"Zaragoza", 41.649, -0.889, "Europe/Madrid"},
    {"Badajoz", 38.879, -6.970, "Europe/Madrid"}, {"Vigo", 42.240, -8.721, "Europe/Madrid"},
    {"Salamanca", 40.970, -5.664, "Europe/Madrid"}, {"Huelva", 37.261, -6.945, "Europe/Madrid"},
    {"Lisbon", 38.722, -9.139, "Europe/Lisbon"}, {"Porto", 41.158, -8.629, "Europe/Lisbon"},
    {"Faro", 37.019, -7.930, "Europe/Lisbon"}, {"Elvas", 38.881, -7.163, "Europe/Lisbon"},
    {"Vilar Formoso", 40.610, -6.836, "Europe/Lisbon"}, {"Valenca", 42.028, -8.634, "Europe/Lisbon"},
    {"London", 51.507, -0.128, "Europe/London"}, {"Birmingham", 52.486, -1.890, "Europe/London"},
    {"Manchester", 53.481, -2.242, "Europe/London"}, {"Glasgow", 55.864, -4.252, "Europe/London"},
    {"Dover", 51.128, 1.313, "Europe/London"}, {"Belfast", 54.597, -5.930, "Europe/London"},
    {"Newry", 54.176, -6.349, "Europe/London"},
    {"Dublin", 53.350, -6.260, "Europe/Dublin"}, {"Cork", 51.899, -8.475, "Europe/Dublin"},
    {"Dundalk", 54.000, -6.405, "Europe/Dublin"},
};

// The farthest a town may be and still decide the zone, about 4.5 degrees of latitude. Raising it
// gives answers to more remote stops, but from towns that say less about them.
constexpr double maxDistanceKm = 500.0;

// Great-circle distance in kilometres between two points given in degrees, by the haversine
// formula on a sphere. For Terespol (52.076, 23.616) and Brest (52.097, 23.734) the north-south
// part is about 2.3 km and the east-west part about 8.1 km, which gives about 8.4 km.
double haversineKm(double lat1, double lng1, double lat2, double lng2)
{
    // The mean radius of the Earth. With it, one degree of latitude comes to about 111.2 km.
    constexpr double radiusKm = 6371.0;
    // The trigonometric functions take radians, while the table and the callers use degrees.
    constexpr double toRad = M_PI / 180.0;
    const double dLat = (lat2 - lat1) * toRad;
    // No wrap at the 180 degree meridian is needed. From -179 to 179 the difference is 358
    // degrees, and the squared sine of its half, 179 degrees, equals that of 1 degree, as for
    // points 2 degrees apart.
    const double dLng = (lng2 - lng1) * toRad;
    // The cosines shrink the east-west part towards the poles: at latitude 60 a degree of
    // longitude counts for about half of what it does at the equator. With equal longitudes the
    // second term is zero and the result is simply the radius times the latitude difference.
    const double a = std::sin(dLat / 2) * std::sin(dLat / 2)
        + std::cos(lat1 * toRad) * std::cos(lat2 * toRad) * std::sin(dLng / 2) * std::sin(dLng / 2);
    // Rounding can push the root slightly above 1 for points on opposite sides of the globe, where
    // asin would return NaN. The cap keeps the result at half the circumference, about 20015 km.
    return 2 * radiusKm * std::asin(std::min(1.0, std::sqrt(a)));
}

} // namespace

// Returns the closest town's zone, its name and the distance, or nothing when the input is out of
// range or no town is near enough. resolveStopTimezones leaves out a stop that gets nothing. Each
// call scans the whole table, so a request with 1000 stops makes 1000 scans.
std::optional<Match> lookup(double latitude, double longitude)
{
    // The finite test is needed for NaN, which compares false with every bound and would pass the
    // range checks alone. The limits themselves, such as latitude 90 or longitude -180, are
    // accepted.
    if (!std::isfinite(latitude) || !std::isfinite(longitude) || latitude < -90 || latitude > 90 || longitude < -180
        || longitude > 180)
        return std::nullopt;
    // Stays null until some town qualifies, which is how "none near enough" is told apart below.
    // It points into the constant table, so it stays valid after the loop.
    const Town *best = nullptr;
    // Starting at the limit instead of infinity makes the one comparison in the loop do both jobs:
    // it finds the nearest town and rejects those too far away.
    double bestKm = maxDistanceKm;
    for (const Town &town : towns) {
        const double km = haversineKm(latitude, longitude, town.lat, town.lng);
        // A stop at (52.080, 23.640) is about 1.7 km from Terespol and 6.7 km from Brest, so it
        // gets Europe/Warsaw; without Terespol in the table it would get Europe/Minsk. Because
        // equality counts, a town at exactly the limit is accepted, and of two equally distant
        // towns the later row wins. Apart from such ties the order of the table does not matter.
        if (km <= bestKm) {
            bestKm = km;
            best = &town;
        }
    }
    // The point (0, 0) ends here, for example: even the southernmost town listed, at latitude
    // 35.339, is over 3900 km away.
    if (!best)
        return std::nullopt;
    // The values go in by position, zone before name. Both are strings, so swapping them would
    // compile and return a town as the time zone. fromLatin1 suffices because the table's texts
    // are plain ASCII.
    return Match{QString::fromLatin1(best->zone), QString::fromLatin1(best->name), bestKm};
}

} // namespace quorvane::backend::StopTimeZoneTable

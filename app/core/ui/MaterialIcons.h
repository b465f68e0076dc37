#pragma once

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QString>
#include <QWidget>

namespace quorvane {

// Code points of the Material icons font that the application draws with.
namespace materialIcon {
inline constexpr char16_t cloudSync = 0xeb5a;
inline constexpr char16_t cloudOff = 0xe2c1;
inline constexpr char16_t cloudDone = 0xe2bf;
inline constexpr char16_t wifiOff = 0xe648;
inline constexpr char16_t refresh = 0xe5d5;
inline constexpr char16_t dashboard = 0xe871;
inline constexpr char16_t receiptLong = 0xef6e;
inline constexpr char16_t localShipping = 0xe558;
inline constexpr char16_t locationOn = 0xe0c8;
inline constexpr char16_t apps = 0xe5c3;
inline constexpr char16_t personOutline = 0xe7ff;
inline constexpr char16_t personAdd = 0xe7fe;
inline constexpr char16_t peopleOutline = 0xe7fc;
inline constexpr char16_t people = 0xe7fb;
inline constexpr char16_t payments = 0xef63;
inline constexpr char16_t hotel = 0xe53a;
inline constexpr char16_t timer = 0xe425;
inline constexpr char16_t timerOff = 0xe426;
inline constexpr char16_t settings = 0xe8b8;
inline constexpr char16_t layers = 0xe53b;
inline constexpr char16_t satellite = 0xe562;
inline constexpr char16_t streetview = 0xe56e;
inline constexpr char16_t warning = 0xe002;
inline constexpr char16_t gpsFixed = 0xe1b3;
inline constexpr char16_t money = 0xe227;
inline constexpr char16_t chevronRight = 0xe5cc;
inline constexpr char16_t chevronLeft = 0xe5cb;
inline constexpr char16_t language = 0xe894;
inline constexpr char16_t brightnessAuto = 0xe1ab;
inline constexpr char16_t lightMode = 0xe518;
inline constexpr char16_t darkMode = 0xe51c;
inline constexpr char16_t visibility = 0xe8f4;
inline constexpr char16_t visibilityOff = 0xe8f5;
inline constexpr char16_t check = 0xe5ca;
inline constexpr char16_t notifications = 0xe7f4;
inline constexpr char16_t notificationsActive = 0xe7f7;
inline constexpr char16_t notificationsNone = 0xe7f5;
inline constexpr char16_t close = 0xe5cd;
inline constexpr char16_t fullscreen = 0xe5d0;
inline constexpr char16_t fullscreenExit = 0xe5d1;
inline constexpr char16_t filterList = 0xe152;
inline constexpr char16_t allInclusive = 0xeb3d;
inline constexpr char16_t calendarToday = 0xe935;
inline constexpr char16_t history = 0xe889;
inline constexpr char16_t eventNote = 0xe616;
inline constexpr char16_t viewWeek = 0xe8f3;
inline constexpr char16_t dateRange = 0xe916;
inline constexpr char16_t editCalendar = 0xe742;
inline constexpr char16_t event = 0xe878;
inline constexpr char16_t search = 0xe8b6;
inline constexpr char16_t add = 0xe145;
inline constexpr char16_t uploadFile = 0xe9fc;
inline constexpr char16_t sync = 0xe627;
inline constexpr char16_t remove = 0xe15b;
inline constexpr char16_t zoomIn = 0xe8ff;
inline constexpr char16_t zoomOut = 0xe900;
inline constexpr char16_t mouse = 0xe323;
inline constexpr char16_t pinch = 0xeb38;
inline constexpr char16_t description = 0xe873;
inline constexpr char16_t pictureAsPdf = 0xe415;
inline constexpr char16_t image = 0xe3f4;
inline constexpr char16_t tableChart = 0xe265;
inline constexpr char16_t insertDriveFile = 0xe24d;
inline constexpr char16_t openInNew = 0xe89e;
inline constexpr char16_t deleteOutline = 0xe92e;
inline constexpr char16_t edit = 0xe3c9;
inline constexpr char16_t selectAll = 0xe162;
inline constexpr char16_t clearAll = 0xe0b8;
inline constexpr char16_t arrowUpward = 0xe5d8;
inline constexpr char16_t arrowDownward = 0xe5db;
inline constexpr char16_t arrowBack = 0xe5c4;
inline constexpr char16_t infoOutline = 0xe88f;
inline constexpr char16_t checkCircle = 0xe86c;
inline constexpr char16_t buildCircle = 0xef48;
inline constexpr char16_t searchOff = 0xea76;
inline constexpr char16_t map = 0xe55b;
inline constexpr char16_t place = 0xe55f;
inline constexpr char16_t schedule = 0xe8b5;
inline constexpr char16_t business = 0xe0af;
inline constexpr char16_t locationOff = 0xe0c7;
inline constexpr char16_t dragIndicator = 0xe945;
inline constexpr char16_t list = 0xe896;
inline constexpr char16_t myLocation = 0xe55c;
inline constexpr char16_t errorOutline = 0xe001;
inline constexpr char16_t bookmark = 0xe866;
inline constexpr char16_t bookmarkBorder = 0xe867;
inline constexpr char16_t arrowForwardIos = 0xe5e1;
inline constexpr char16_t contacts = 0xe0ba;
inline constexpr char16_t comment = 0xe0b9;
// "delete": the name is a keyword.
inline constexpr char16_t deleteBin = 0xe872;
inline constexpr char16_t assignment = 0xe85d;
inline constexpr char16_t linkOff = 0xe16f;
inline constexpr char16_t eventAvailable = 0xe614;
inline constexpr char16_t moveToInbox = 0xe168;
inline constexpr char16_t flag = 0xe153;
inline constexpr char16_t playArrow = 0xe037;
inline constexpr char16_t arrowForward = 0xe5c8;
inline constexpr char16_t moreHoriz = 0xe5d3;
inline constexpr char16_t addCircle = 0xe147;
inline constexpr char16_t today = 0xe8df;
inline constexpr char16_t doneAll = 0xe877;
inline constexpr char16_t phone = 0xe0cd;
inline constexpr char16_t send = 0xe163;
inline constexpr char16_t contentCopy = 0xe14d;
inline constexpr char16_t attachFile = 0xe226;
inline constexpr char16_t folder = 0xe2c7;
inline constexpr char16_t lock = 0xe897;
inline constexpr char16_t trendingUp = 0xe8e5;
inline constexpr char16_t trendingDown = 0xe8e3;
inline constexpr char16_t barChart = 0xe26b;
inline constexpr char16_t moreVert = 0xe5d4;
inline constexpr char16_t speed = 0xe9e4;
inline constexpr char16_t compareArrows = 0xe915;
inline constexpr char16_t localGasStation = 0xe546;
inline constexpr char16_t localOffer = 0xe54e;
inline constexpr char16_t confirmationNumber = 0xe638;
inline constexpr char16_t update = 0xe923;
inline constexpr char16_t undo = 0xe166;
inline constexpr char16_t straighten = 0xe41c;
inline constexpr char16_t rvHookup = 0xe642;
inline constexpr char16_t euro = 0xea15;
inline constexpr char16_t payment = 0xe8a1;
inline constexpr char16_t directions = 0xe52e;
inline constexpr char16_t storage = 0xe1db;
inline constexpr char16_t accessTime = 0xe192;
inline constexpr char16_t receipt = 0xe8b0;
inline constexpr char16_t traffic = 0xe565;
inline constexpr char16_t expandMore = 0xe5cf;
inline constexpr char16_t expandLess = 0xe5ce;
inline constexpr char16_t notificationImportant = 0xe004;
inline constexpr char16_t block = 0xe14b;
inline constexpr char16_t eco = 0xea35;
inline constexpr char16_t lightbulbOutline = 0xe90f;
inline constexpr char16_t toll = 0xe8e0;
inline constexpr char16_t summarize = 0xf071;
inline constexpr char16_t route = 0xeacd;
inline constexpr char16_t note = 0xe06f;
inline constexpr char16_t libraryAdd = 0xe02e;
inline constexpr char16_t tune = 0xe429;
inline constexpr char16_t error = 0xe000;
inline constexpr char16_t altRoute = 0xf184;
inline constexpr char16_t checkCircleOutline = 0xe92d;
inline constexpr char16_t key = 0xe73c;
inline constexpr char16_t groupAdd = 0xe7f0;
inline constexpr char16_t verified = 0xef76;
inline constexpr char16_t addBusiness = 0xe729;
inline constexpr char16_t logout = 0xe9ba;
inline constexpr char16_t mail = 0xe158;
inline constexpr char16_t adminPanelSettings = 0xef3d;
inline constexpr char16_t personRemove = 0xef66;
inline constexpr char16_t person = 0xe7fd;
inline constexpr char16_t verifiedUser = 0xe8e8;
inline constexpr char16_t link = 0xe157;
inline constexpr char16_t badge = 0xea67;
inline constexpr char16_t addRoad = 0xef3b;
inline constexpr char16_t info = 0xe88e;
inline constexpr char16_t download = 0xf090;
inline constexpr char16_t gridView = 0xe9b0;
inline constexpr char16_t build = 0xe869;
inline constexpr char16_t directionsCar = 0xe531;
inline constexpr char16_t helpOutline = 0xe8fd;
inline constexpr char16_t timeline = 0xe922;
inline constexpr char16_t eventBusy = 0xe615;
inline constexpr char16_t work = 0xe8f9;
inline constexpr char16_t creditCard = 0xe870;
inline constexpr char16_t numbers = 0xeac7;
inline constexpr char16_t removeCircle = 0xe15c;
inline constexpr char16_t email = 0xe0be;
inline constexpr char16_t textFields = 0xe262;
inline constexpr char16_t replay = 0xe042;
inline constexpr char16_t print = 0xe8ad;
inline constexpr char16_t addCard = 0xeb86;
inline constexpr char16_t creditCardOff = 0xe4f4;
inline constexpr char16_t save = 0xe161;
inline constexpr char16_t noteAdd = 0xe89c;
inline constexpr char16_t fileUpload = 0xe2c6;
inline constexpr char16_t filterAlt = 0xef4f;
inline constexpr char16_t analytics = 0xef3e;
inline constexpr char16_t sort = 0xe164;
inline constexpr char16_t viewColumn = 0xe8ec;
inline constexpr char16_t repeat = 0xe040;
inline constexpr char16_t arrowDropDown = 0xe5c5;
inline constexpr char16_t removeCircleOutline = 0xe15d;
inline constexpr char16_t addCircleOutline = 0xe148;
inline constexpr char16_t percent = 0xeb58;
inline constexpr char16_t accountBalanceWallet = 0xe850;
inline constexpr char16_t tableRows = 0xf101;
inline constexpr char16_t personSearch = 0xf106;
inline constexpr char16_t pause = 0xe034;
inline constexpr char16_t calculate = 0xea5f;
inline constexpr char16_t accountCircle = 0xe853;
inline constexpr char16_t pauseCircle = 0xe1a2;
inline constexpr char16_t playCircle = 0xe1c4;
inline constexpr char16_t sensors = 0xe51e;
inline constexpr char16_t radar = 0xf04e;
inline constexpr char16_t hub = 0xe9f4;
inline constexpr char16_t keyboardArrowUp = 0xe316;
inline constexpr char16_t keyboardArrowDown = 0xe313;
inline constexpr char16_t share = 0xe80d;
inline constexpr char16_t borderOuter = 0xe22f;
inline constexpr char16_t minimize = 0xe931;
inline constexpr char16_t addLocation = 0xe567;
inline constexpr char16_t powerSettingsNew = 0xe8ac;
inline constexpr char16_t playlistAddCheck = 0xe065;
inline constexpr char16_t callSplit = 0xe0b6;
inline constexpr char16_t permIdentity = 0xe8a6;
inline constexpr char16_t whatshot = 0xe80e;
inline constexpr char16_t router = 0xe328;
inline constexpr char16_t alternateEmail = 0xe0e6;
inline constexpr char16_t radioButtonUnchecked = 0xe836;
inline constexpr char16_t zoomOutMap = 0xe56b;
inline constexpr char16_t menu = 0xe5d2;
inline constexpr char16_t deleteSweep = 0xe16c;
inline constexpr char16_t touchApp = 0xe913;
inline constexpr char16_t stop = 0xe047;
inline constexpr char16_t navigation = 0xe55d;
inline constexpr char16_t healthAndSafety = 0xe1d5;
inline constexpr char16_t centerFocusStrong = 0xe3b4;
inline constexpr char16_t swapVert = 0xe8d5;
inline constexpr char16_t editLocation = 0xe568;
inline constexpr char16_t photoCamera = 0xe412;
inline constexpr char16_t accountBalance = 0xe84f;
inline constexpr char16_t locationCity = 0xe7f1;
inline constexpr char16_t markunreadMailbox = 0xe89b;
inline constexpr char16_t bugReport = 0xe868;
inline constexpr char16_t formatListNumbered = 0xe242;
inline constexpr char16_t attachEmail = 0xea5e;
inline constexpr char16_t tag = 0xe9ef;
inline constexpr char16_t tableView = 0xf1be;
inline constexpr char16_t priceChange = 0xf04a;
inline constexpr char16_t fileDownload = 0xe2c4;
inline constexpr char16_t priceCheck = 0xf04b;
inline constexpr char16_t contactPhone = 0xe0cf;
inline constexpr char16_t star = 0xe838;
inline constexpr char16_t locationSearching = 0xe1b7;
inline constexpr char16_t fileOpen = 0xeaf3;
inline constexpr char16_t inventory = 0xe179;
inline constexpr char16_t queryStats = 0xe4fc;
inline constexpr char16_t restartAlt = 0xf053;
inline constexpr char16_t pinDrop = 0xe55e;
inline constexpr char16_t stroller = 0xf1ae;
inline constexpr char16_t upload = 0xf09b;
inline constexpr char16_t accountTree = 0xe97a;
inline constexpr char16_t factCheck = 0xf0c5;
inline constexpr char16_t airportShuttle = 0xeb3c;
inline constexpr char16_t extension = 0xe87b;
inline constexpr char16_t taskAlt = 0xe2e6;
inline constexpr char16_t report = 0xe160;
inline constexpr char16_t clear = 0xe14c;
inline constexpr char16_t brokenImage = 0xe3ad;
inline constexpr char16_t rotateRight = 0xe41a;
inline constexpr char16_t lineWeight = 0xe91a;
inline constexpr char16_t viewInAr = 0xe9fe;
inline constexpr char16_t gpsOff = 0xe1b5;
inline constexpr char16_t help = 0xe887;
inline constexpr char16_t showChart = 0xe6e1;
inline constexpr char16_t pieChart = 0xe6c4;
inline constexpr char16_t category = 0xe574;
inline constexpr char16_t group = 0xe7ef;
inline constexpr char16_t assessment = 0xe85c;
inline constexpr char16_t hourglassEmpty = 0xe88b;
inline constexpr char16_t swapHoriz = 0xe8d4;
inline constexpr char16_t addAPhoto = 0xe439;
inline constexpr char16_t contentPaste = 0xe14f;
inline constexpr char16_t rotateLeft = 0xe419;
inline constexpr char16_t crop = 0xe3be;
inline constexpr char16_t photoLibrary = 0xe413;
inline constexpr char16_t phoneIphone = 0xe325;
inline constexpr char16_t lockOpen = 0xe898;
inline constexpr char16_t radioButtonChecked = 0xe837;
inline constexpr char16_t personPin = 0xe55a;
inline constexpr char16_t folderOff = 0xeb83;
inline constexpr char16_t assignmentInd = 0xe85e;
inline constexpr char16_t message = 0xe0c9;
inline constexpr char16_t cancel = 0xe5c9;
inline constexpr char16_t engineering = 0xea3d;
inline constexpr char16_t editNote = 0xe745;
inline constexpr char16_t filterAltOff = 0xeb32;
inline constexpr char16_t supportAgent = 0xf0e2;
inline constexpr char16_t sortByAlpha = 0xe053;
inline constexpr char16_t looksOne = 0xe400;
inline constexpr char16_t looksTwo = 0xe401;
inline constexpr char16_t starBorder = 0xe83a;
inline constexpr char16_t shoppingBag = 0xf1cc;
inline constexpr char16_t allInbox = 0xe97f;
inline constexpr char16_t notes = 0xe26c;
inline constexpr char16_t bookmarkAdd = 0xe598;
inline constexpr char16_t textSnippet = 0xf1c6;
inline constexpr char16_t playCircleFill = 0xe038;
inline constexpr char16_t timelapse = 0xe422;
// "3d_rotation": a name does not start with a digit.
inline constexpr char16_t threeDRotation = 0xe84d;
inline constexpr char16_t handyman = 0xf10b;
inline constexpr char16_t waterDrop = 0xe798;
inline constexpr char16_t tireRepair = 0xebc8;
inline constexpr char16_t carRepair = 0xea56;
inline constexpr char16_t navigateBefore = 0xe408;
inline constexpr char16_t navigateNext = 0xe409;
} // namespace materialIcon

// The family name of the icon font once loaded: the bundled copy carries a name of its own, so
// no system copy of the font (WOFF2, unpacked on every thread that opens it) is picked instead.
QString materialIconFamily();
QFont materialIconFont(int pixelSize);

// The glyph drawn into a square pixmap of `pixelSize` (device-pixel aware), for buttons and menus.
QIcon materialIconOf(char16_t glyph, const QColor& color, int pixelSize);

// One icon glyph as a widget; it takes the colour it is given, or the text colour of its palette.
class MaterialIconLabel : public QWidget {
    Q_OBJECT
public:
    explicit MaterialIconLabel(char16_t glyph, int pixelSize, QWidget* parent = nullptr);

    void setGlyph(char16_t glyph);
    char16_t glyph() const { return m_glyph; }
    // An invalid colour follows the palette's text colour.
    void setColor(const QColor& color);

    QSize sizeHint() const override { return QSize(m_size, m_size); }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    char16_t m_glyph;
    int m_size;
    QColor m_color;
};

} // namespace quorvane

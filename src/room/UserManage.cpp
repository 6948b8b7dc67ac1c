/*
 * Keeps the room's present users and mirrors them into attached list views of three kinds: users,
 * managers and mic order. Records are owned by users_ and indexed by number in byNumber_. Each
 * view has its own Rows of pointers that Insert, Unlist, Reorder and MoveUser keep at the same
 * indices as the view's rows. Filters come from the local user's rights, the search text and the
 * guest toggle. Ordering puts the King and then the Queen first, followed by rank and number,
 * while the mic order keeps queue order. User list pages and entered and left messages add and
 * remove users and write chat lines. A day-stepped timer counts down the local user's seal and
 * asks the host to clear it; SetLocalUser must come before the pages for this to work.
 */
#include "room/UserManage.h"

#include "base/DebugLog.h"
#include "gifts/Gift.h"
#include "gifts/Seal.h"
#include "shell/TextHelpers.h"
#include "shell/vlkTypeCFG.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <optional>
#include <string_view>
#include <unordered_set>

namespace vlk {
namespace {

// The seal timer runs a day at a time, so that seals of any length fit its 32-bit interval.
constexpr uint64_t kSealStep = 86400000;
// Date-times further out than this (about 27000 years) are damaged, not seal expiries.
constexpr double kMaxDays = 1e7;

// An element below 1 always counts as shown, one above 255 never does.
bool InShownSet(const TLevelSet& set, int element)
{
    if (element < 1)
        return true;
    // Level or role 0 counts as shown. A value such as 300 fails the bound before the cast, so it
    // cannot wrap to 44 and match.
    return element <= 255 && set.Contains(static_cast<uint8_t>(element));
}

// Only ASCII capitals change; this serves the case-insensitive search.
std::string AsciiLower(std::string_view text)
{
    std::string lowered(text);
    for (char& c : lowered)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return lowered;
}

// IsNumber decides which placeholder may take the argument (%d or %s), and Text is the value
// already formatted.
struct TFormatArg {
    bool IsNumber;
    std::string Text;
};

// The star templates come from UserLevel.ini, which anyone may edit: only %s/%S (a text), %d (a
// number) and %% are filled in, in order and only with an argument of their kind; anything else
// stays as written.
std::string FormatTemplate(std::string_view pattern, const std::vector<TFormatArg>& args)
{
    std::string out;
    size_t next = 0;
    for (size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        // A lone '%' at the very end is copied as written.
        if (c != '%' || i + 1 == pattern.size()) {
            out += c;
            continue;
        }
        const char kind = pattern[i + 1];
        if (kind == '%') {
            out += '%';
            ++i;
            continue;
        }
        const bool text = kind == 's' || kind == 'S';
        const bool number = kind == 'd' || kind == 'D';
        // Example: the pattern "%s got %d" with only the argument {number, "7"} gives "%s got 7".
        // The %s refuses the number argument, so next stays at 0 and the %d then takes it.
        if ((text || number) && next < args.size() && args[next].IsNumber == number) {
            out += args[next++].Text;
            ++i;
            continue;
        }
        // The '%' of an unknown or unfilled directive is kept, and its letter is copied on the
        // next pass.
        out += c;
    }
    return out;
}

// Milliseconds of a date-time; nothing for a value no clock can hold.
std::optional<int64_t> DateTimeMs(double days)
{
    // Rejecting non-finite values and anything past kMaxDays keeps the product well inside int64
    // for llround.
    if (!std::isfinite(days) || std::fabs(days) > kMaxDays)
        return std::nullopt;
    return std::llround(days * kSecondsPerDay * 1000.0);
}

bool FileExists(const std::string& path)
{
    std::error_code ec;
    // The error_code overload makes a missing or unreadable path give false instead of throwing.
    return std::filesystem::is_regular_file(path, ec);
}

} // namespace

TUserManage::TUserManage(IChatUserLines& lines, IUserManageHost& host, TUserManageSources sources)
    : lines_(lines), host_(host), sources_(std::move(sources))
{
    tmr_Seal.OnTimer = [this](TTimer&) { tmr_SealTimer(); };
}

TUserManage::~TUserManage()
{
    // Every still-attached view is emptied, so no view keeps rows for users this object owned.
    for (TAttached& list : views_)
        list.View->ClearRows();
}

void TUserManage::SetLocalUser(int32_t number, const TRoomRights& rights)
{
    localUser_ = number;
    rights_ = rights;
    // Both the local number (exempt from hiding) and the rights (the shown hidden levels) change
    // visibility, so every view is filtered again.
    RefilterViews();
}

TUserManage::TAttached* TUserManage::Find(const IUserView& view)
{
    const auto it = std::find_if(views_.begin(), views_.end(), [&](const TAttached& a) { return a.View == &view; });
    return it == views_.end() ? nullptr : &*it;
}

const TUserManage::TAttached* TUserManage::Find(const IUserView& view) const
{
    // The non-const overload only searches, so this const overload can share it.
    return const_cast<TUserManage*>(this)->Find(view);
}

bool TUserManage::AttachView(IUserView& view, TUserListKind kind)
{
    // Refusing a second attach keeps one TAttached entry, and one Rows list, per view.
    if (Find(view))
        return false;
    views_.push_back({&view, kind, {}});
    // The King and Queen are set before any row is inserted, so the rows go straight to their
    // leading places.
    view.SetKingID(kingId_);
    view.SetQueenID(queenId_);
    for (const auto& user : users_)
        if (Lists(views_.back(), *user))
            Insert(views_.back(), *user);
    return true;
}

bool TUserManage::DetachView(IUserView& view)
{
    const auto it = std::find_if(views_.begin(), views_.end(), [&](const TAttached& a) { return a.View == &view; });
    if (it == views_.end())
        return false;
    view.ClearRows();
    views_.erase(it);
    return true;
}

const TRoomUser* TUserManage::AddUser(const TRoomUser& user)
{
    const int32_t number = user.UserNumber();
    // User 0 and a number already present are refused, so the first record of a number stays.
    if (number == 0 || byNumber_.count(number))
        return nullptr;
    if (users_.size() >= kMaxUsers) {
        DebugLog().warn("room users: {} present already, user {} not added", users_.size(), number);
        return nullptr;
    }
    // Each record lives on the heap, so the pointers in byNumber_ and in every Rows list stay
    // valid as users_ grows or loses other entries.
    users_.push_back(std::make_unique<TRoomUser>(user));
    TRoomUser* stored = users_.back().get();
    byNumber_.emplace(number, stored);
    for (TAttached& list : views_)
        if (Lists(list, *stored))
            Insert(list, *stored);
    return stored;
}

bool TUserManage::RemoveUser(int32_t number)
{
    const auto it = byNumber_.find(number);
    if (it == byNumber_.end())
        return false;
    // Every view drops its row first, because Rows point at the record that is about to be
    // destroyed.
    for (TAttached& list : views_)
        if (const int row = RowOf(*list.View, number); row >= 0)
            Unlist(list, row);
    const TRoomUser* gone = it->second;
    byNumber_.erase(it);
    // AddUser, FindUser and this method always change byNumber_ and users_ together, so this
    // search finds the record.
    users_.erase(std::find_if(users_.begin(), users_.end(), [&](const auto& u) { return u.get() == gone; }));
    return true;
}

const TRoomUser* TUserManage::UserAt(int index) const
{
    // Indices follow users_ order, which includes the everybody entry once FindUser(0) has made
    // it.
    return index >= 0 && index < Count() ? users_[static_cast<size_t>(index)].get() : nullptr;
}

const TRoomUser* TUserManage::PresentUser(int32_t number) const
{
    const auto it = byNumber_.find(number);
    return it == byNumber_.end() ? nullptr : it->second;
}

const TRoomUser* TUserManage::FindUser(int32_t number)
{
    // A present user, or null for any other absent number. For 0, a placeholder is made on the
    // first call, and later calls find it in byNumber_.
    if (const TRoomUser* user = PresentUser(number); user || number != 0)
        return user;
    // Never listed (views skip user 0), so it bypasses AddUser.
    auto everybody = std::make_unique<TRoomUser>();
    everybody->SetNickname(usertext::kEverybody);
    users_.push_back(std::move(everybody));
    byNumber_.emplace(0, users_.back().get());
    return users_.back().get();
}

bool TUserManage::IsGuest(int32_t number) const
{
    const TRoomUser* user = PresentUser(number);
    // A number that is not present is not a guest.
    return user && IsGuestUser(user->Level(), user->RoomRole());
}

bool TUserManage::ChangeUser(int32_t number, const std::function<void(TRoomUser&)>& change)
{
    const auto it = byNumber_.find(number);
    if (it == byNumber_.end())
        return false;
    TRoomUser& user = *it->second;
    change(user);
    // The change may alter any field, so the number is put back to keep the record matching its
    // key.
    user.SetUserNumber(number); // the number is the entry's key
    for (TAttached& list : views_)
        Update(list, user);
    RefreshViews();
    return true;
}

void TUserManage::RefreshViews()
{
    for (TAttached& list : views_)
        list.View->Refresh();
}

void TUserManage::RefilterViews()
{
    for (TAttached& list : views_) {
        // Rows that no longer pass go first, bottom up, so that each removal moves little.
        for (int row = static_cast<int>(list.Rows.size()) - 1; row >= 0; --row)
            if (!Lists(list, *list.Rows[static_cast<size_t>(row)]))
                Unlist(list, row);
        // The numbers still listed after the removals, so the adding pass inserts only newcomers,
        // each at its sorted place.
        std::unordered_set<int32_t> listed;
        for (const TRoomUser* user : list.Rows)
            listed.insert(user->UserNumber());
        for (const auto& user : users_)
            if (!listed.count(user->UserNumber()) && Lists(list, *user))
                Insert(list, *user);
    }
}

void TUserManage::SetKingID(int32_t number)
{
    const int32_t previous = kingId_;
    kingId_ = number;
    for (TAttached& list : views_) {
        list.View->SetKingID(number);
        // The mic order is queue order, not rank, so a King change moves nothing there.
        if (list.Kind == TUserListKind::MicOrder)
            continue;
        // The former King goes back to his place by rank.
        if (previous != number)
            Reorder(list, previous);
        Reorder(list, number);
    }
}

void TUserManage::SetQueenID(int32_t number)
{
    const int32_t previous = queenId_;
    queenId_ = number;
    for (TAttached& list : views_) {
        list.View->SetQueenID(number);
        if (list.Kind == TUserListKind::MicOrder)
            continue;
        // The previous Queen is placed by rank again before the new one takes the place after the
        // King.
        if (previous != number)
            Reorder(list, previous);
        Reorder(list, number);
    }
}

bool TUserManage::IsVisible(const TRoomUser& user) const
{
    // Unhidden users and the local user are always visible.
    if (!user.Hidden() || user.UserNumber() == localUser_)
        return true;
    const TLevelSet shown = rights_.ShownHiddenLevels();
    // A hidden user of level 0 is visible, since InShownSet treats values below 1 as shown.
    if (InShownSet(shown, user.Level()))
        return true;
    // The role is checked only from 1 up, so role 0 does not by itself make a hidden user visible.
    return user.RoomRole() >= 1 && InShownSet(shown, user.RoomRole());
}

bool TUserManage::MatchesSearch(const TRoomUser& user) const
{
    if (searchText_.empty())
        return true;
    // Example: "ab" matches the nickname "xAbY", and "12" matches user 3124 through its decimal
    // digits.
    const std::string wanted = AsciiLower(searchText_);
    return AsciiLower(user.Nickname()).find(wanted) != std::string::npos ||
           std::to_string(user.UserNumber()).find(wanted) != std::string::npos;
}

bool TUserManage::uvUserAddUser(const TRoomUser& user) const
{
    // Guests are left out unless showTourist_ is set.
    return IsVisible(user) && MatchesSearch(user) && (showTourist_ || !IsGuestUser(user.Level(), user.RoomRole()));
}

bool TUserManage::Tv_ManagerAddUser(const TRoomUser& user) const
{
    // Any nonzero role except the temporary admin is listed: role 13 is listed, role 14 is not.
    return user.RoomRole() != 0 && user.RoomRole() != kTempAdminRole && MatchesSearch(user) && IsVisible(user);
}

bool TUserManage::Tv_Micorder1AddUser(const TRoomUser& user) const
{
    // The mic order ignores visibility and the search text.
    return user.MicState() == micstate::kQueue;
}

void TUserManage::SetShowTourist(bool on)
{
    showTourist_ = on;
    RefilterViews();
}

void TUserManage::bsEditSearchChange(const std::string& text)
{
    // Surrounding blanks are dropped, so a search of only spaces matches everyone.
    searchText_ = Trim(text);
    RefilterViews();
}

std::string TUserManage::CountCaption(TUserListKind kind, int count)
{
    // Example: a Users view with 12 rows gives "朋友(12)"; every kind other than Users and Managers
    // reads "麦序".
    const char* name = kind == TUserListKind::Users ? "朋友" : kind == TUserListKind::Managers ? "管理" : "麦序";
    return std::string(name) + "(" + std::to_string(count) + ")";
}

int TUserManage::RowCount(const IUserView& view) const
{
    const TAttached* list = Find(view);
    return list ? static_cast<int>(list->Rows.size()) : 0;
}

// -1 both when the view is not attached and when the number has no row.
int TUserManage::RowOf(const IUserView& view, int32_t number) const
{
    const TAttached* list = Find(view);
    if (!list)
        return -1;
    const auto it = std::find_if(list->Rows.begin(), list->Rows.end(),
                                 [&](const TRoomUser* u) { return u->UserNumber() == number; });
    return it == list->Rows.end() ? -1 : static_cast<int>(it - list->Rows.begin());
}

bool TUserManage::MoveUser(IUserView& view, int32_t number, TMoveDirec direction)
{
    TAttached* list = Find(view);
    if (!list || list->Kind != TUserListKind::MicOrder)
        return false;
    const int from = RowOf(view, number);
    if (from < 0)
        return false;
    // For an empty list last is -1, but RowOf has already returned -1 before this point.
    const int last = static_cast<int>(list->Rows.size()) - 1;
    int to = from;
    switch (direction) {
    case FirstUP: to = 0; break;
    case MoveUP: to = std::max(from - 1, 0); break;
    case MoveDown: to = std::min(from + 1, last); break;
    case LastDown: to = last; break;
    }
    // Example: in four rows, MoveDown from row 2 goes to 3, while MoveUP from 0 or LastDown from 3
    // leaves the row where it is and returns false.
    if (to == from)
        return false;
    const TRoomUser* user = list->Rows[static_cast<size_t>(from)];
    list->Rows.erase(list->Rows.begin() + from);
    list->Rows.insert(list->Rows.begin() + to, user);
    // Rows and the view move the same way, so their indices stay aligned.
    view.MoveRow(from, to);
    view.Refresh();
    return true;
}

void TUserManage::RemoveAll(IUserView& view)
{
    TAttached* list = Find(view);
    if (!list)
        return;
    // Only the view is emptied: the users stay present in users_.
    list->Rows.clear();
    view.ClearRows();
    view.UserCountChange(0);
}

void TUserManage::ClearMicQueue()
{
    // MicState is not changed, so a later refilter or ChangeUser lists queued users again.
    for (TAttached& list : views_)
        if (list.Kind == TUserListKind::MicOrder)
            RemoveAll(*list.View);
}

void TUserManage::MoveInMicQueue(int32_t number, TMoveDirec direction)
{
    for (TAttached& list : views_)
        if (list.Kind == TUserListKind::MicOrder)
            MoveUser(*list.View, number, direction);
}

int TUserManage::MicQueueLength() const
{
    // Only the first mic order view is counted.
    for (const TAttached& list : views_)
        if (list.Kind == TUserListKind::MicOrder)
            return static_cast<int>(list.Rows.size());
    return 0;
}

bool TUserManage::Lists(const TAttached& list, const TRoomUser& user) const
{
    // User 0 never appears in any view.
    if (user.UserNumber() == 0)
        return false;
    switch (list.Kind) {
    case TUserListKind::Users: return uvUserAddUser(user);
    case TUserListKind::Managers: return Tv_ManagerAddUser(user);
    case TUserListKind::MicOrder: return Tv_Micorder1AddUser(user);
    }
    return false;
}

int TUserManage::InsertPosition(const TAttached& list, const TRoomUser& user) const
{
    const int count = static_cast<int>(list.Rows.size());
    // A mic order view appends at the end, in arrival order.
    if (list.Kind == TUserListKind::MicOrder)
        return count;
    const int32_t number = user.UserNumber();
    if (number == kingId_)
        return 0;
    if (number == queenId_)
        return count > 0 && list.Rows[0]->UserNumber() == kingId_ ? 1 : 0;
    // The King and Queen lead; below them the rows run by rank, then number.
    auto first = list.Rows.begin();
    while (first != list.Rows.end() && ((*first)->UserNumber() == kingId_ || (*first)->UserNumber() == queenId_))
        ++first;
    const int16_t rank = user.ShownRank();
    const auto at = std::partition_point(first, list.Rows.end(), [&](const TRoomUser* row) {
        const int16_t rowRank = row->ShownRank();
        // partition_point needs the rows below the leaders to be sorted by rank, then number;
        // Insert and Reorder keep them so. Example: King, rank 1, rank 3 number 50; a rank 3 user
        // numbered 20 lands at index 2.
        return rowRank < rank || (rowRank == rank && row->UserNumber() < number);
    });
    return static_cast<int>(at - list.Rows.begin());
}

void TUserManage::Insert(TAttached& list, const TRoomUser& user)
{
    const int row = InsertPosition(list, user);
    list.Rows.insert(list.Rows.begin() + row, &user);
    // Rows and the view get the same index, and then the new count is reported.
    list.View->InsertRow(row, user);
    list.View->UserCountChange(static_cast<int>(list.Rows.size()));
}

void TUserManage::Unlist(TAttached& list, int row)
{
    list.Rows.erase(list.Rows.begin() + row);
    list.View->RemoveRow(row);
    list.View->UserCountChange(static_cast<int>(list.Rows.size()));
}

void TUserManage::Update(TAttached& list, const TRoomUser& user)
{
    const int row = RowOf(*list.View, user.UserNumber());
    const bool listed = Lists(list, user);
    // Listed but failing the filter: removed. Passing but unlisted: inserted. Listed and still
    // passing: re-sorted outside the mic order.
    if (row >= 0 && !listed)
        Unlist(list, row);
    else if (row < 0 && listed)
        Insert(list, user);
    else if (row >= 0 && list.Kind != TUserListKind::MicOrder)
        Reorder(list, user.UserNumber()); // a new role or level may bring a new rank
}

void TUserManage::Reorder(TAttached& list, int32_t number)
{
    const int from = RowOf(*list.View, number);
    if (from < 0)
        return;
    const TRoomUser* user = list.Rows[static_cast<size_t>(from)];
    // The row is taken out before the position is computed, so the user is never compared with
    // himself.
    list.Rows.erase(list.Rows.begin() + from);
    const int to = InsertPosition(list, *user);
    list.Rows.insert(list.Rows.begin() + to, user);
    // The view is told only when the row actually moves.
    if (to != from)
        list.View->MoveRow(from, to);
}

void TUserManage::UserListPage(const TUserListPage& page)
{
    // A page whose count does not fit its size is dropped whole.
    if (!page.Fits())
        return;
    for (const TRoomUser& record : page.Users()) {
        // A number present already keeps its first record and is not announced again.
        const TRoomUser* user = AddUser(record);
        if (!user)
            continue;
        // The local user is recognised by localUser_, so SetLocalUser must come before the page
        // for the timer to start.
        if (user->UserNumber() == localUser_ && user->SealNumber() > 0)
            StartSealTimer(*user, page.ServerTime());
        // Hidden users the rights do not show are still added but get no entered line.
        if (IsVisible(*user))
            Announce(*user);
        // Each user on the public mic makes the host ask for his mic address.
        if (user->MicState() == micstate::kPublic)
            host_.AskMicAddress(user->UserNumber());
    }
    // The views are refreshed once per page rather than once per user.
    RefreshViews();
}

void TUserManage::UserEntered(const TUserEntered& message)
{
    // The local user's own entered notice is ignored.
    if (static_cast<int32_t>(message.UserNumber()) == localUser_)
        return;
    // A number already present gives null from AddUser, so it is not announced twice.
    if (const TRoomUser* user = AddUser(message.User()); user && IsVisible(*user))
        Announce(*user);
    RefreshViews();
}

bool TUserManage::UserLeft(int32_t number)
{
    // User 0 stands for everybody and never leaves.
    const TRoomUser* user = number == 0 ? nullptr : PresentUser(number);
    if (!user)
        return false;
    // The left line follows the same visibility rule as the entered line.
    if (IsVisible(*user))
        lines_.AddUserLeft(number, user->Nickname());
    RemoveUser(number);
    RefreshViews();
    return true;
}

void TUserManage::uvUserSelectUser(int32_t number)
{
    const TRoomUser* user = PresentUser(number);
    // Selecting a user who has gone writes kUserGone to the private screen, and selecting oneself
    // does nothing.
    if (!user)
        lines_.AddSystem(2, TChatScreen::Private, usertext::kUserGone);
    else if (number != localUser_)
        SelectUser(*user);
}

void TUserManage::SelectUser(const TRoomUser& user)
{
    // The row is selected in every Users view, and the chat target is set to this user.
    for (TAttached& list : views_)
        if (list.Kind == TUserListKind::Users)
            list.View->SelectRow(user.UserNumber());
    lines_.SelectTarget(user.UserNumber(), user.Nickname());
}

std::string TUserManage::uvUserSeal(int32_t sealNumber) const
{
    // Without a seal source, or for an unknown seal number, the path is empty.
    if (!sources_.Seals)
        return {};
    const TSealRecord* seal = sources_.Seals->FindSeal(sealNumber);
    return seal ? sources_.Seals->ListPicturePath(*seal) : std::string();
}

std::string TUserManage::GetUserRolePic(int32_t number) const
{
    const TRoomUser* user = PresentUser(number);
    const std::string picture = user ? PlainFileName(user->ShownPicture()) : std::string();
    // If PlainFileName gives "vip1", the path is AppPath + "Picture/User/vip1.bmp"; an empty name
    // gives an empty path.
    return picture.empty() ? std::string() : sources_.AppPath + "Picture/User/" + picture + ".bmp";
}

void TUserManage::Announce(const TRoomUser& user)
{
    lines_.AddUserEnter(user.Entering());
    // Star lines need the level templates. Without them, only the entered line and the King and
    // Queen lines are written.
    if (sources_.Levels) {
        AnnounceStars(user, sources_.WeekStars, sources_.Levels->WeekStarTemplate, usertext::kWeekStar);
        AnnounceStars(user, sources_.MonthStars, sources_.Levels->MonthStarTemplate, usertext::kMonthStar);
    }
    const int32_t number = user.UserNumber();
    if (number == kingId_)
        lines_.AddKingInRoom(number, user.Nickname(), sources_.AppPath + "Picture/User/King.gif");
    if (number == queenId_)
        lines_.AddQueenInRoom(number, user.Nickname(), sources_.AppPath + "Picture/User/Queen.gif");
}

void TUserManage::AnnounceStars(const TRoomUser& user, const std::vector<TStarPair>* stars,
                                const std::string& lineTemplate, const char* title)
{
    if (!stars || !sources_.Gifts)
        return;
    // Each star pair of this user gives its own line, and a pair whose gift is unknown is skipped.
    for (const TStarPair& star : *stars) {
        if (star.UserID != user.UserNumber())
            continue;
        const TGiftRecord* gift = sources_.Gifts->FindGift(star.GiftID);
        if (!gift)
            continue;
        const std::string picture = sources_.Gifts->ChatPicturePath(*gift);
        // The image tag is added only when the picture file exists on disk.
        const std::string tag = FileExists(picture) ? "<img src = \"" + picture + "\">" : std::string();
        // Month stars go through the same AddWeekStar call. The arguments fill the template in
        // order: the picture, gift name and title text, then the nickname, then the number.
        lines_.AddWeekStar(
            FormatTemplate(lineTemplate,
                           {{false, tag + Trim(gift->Name()) + title},
                            {false, EscapeHtml(user.Nickname())}, // markup of other members reaches the chat as text
                            {true, std::to_string(user.UserNumber())}}));
    }
}

void TUserManage::StartSealTimer(const TRoomUser& user, double serverTime)
{
    const auto local = DateTimeMs(DateTimeNow());
    const auto server = DateTimeMs(serverTime);
    const auto expiry = DateTimeMs(user.SealExpiry());
    if (!local || !server || !expiry)
        return;
    // The stored expiry stays on the server's clock; only the timer is set on ours, shifted by the
    // clock difference in whole seconds.
    const int64_t shiftSeconds = (*local - *server) / 1000;
    const int64_t left = *expiry + shiftSeconds * 1000 - *local;
    if (left <= 0)
        return;
    // The remainder is rounded up to whole seconds plus one: 30500 and 30000 both give 31000 ms.
    sealRemaining_ = static_cast<uint64_t>(left / 1000 + 1) * 1000;
    // The first interval is the remainder or one day, whichever is shorter.
    tmr_Seal.SetInterval(static_cast<uint32_t>(std::min(sealRemaining_, kSealStep)));
    tmr_Seal.SetEnabled(true);
}

void TUserManage::tmr_SealTimer()
{
    // The subtraction is clamped at zero, so the unsigned remainder cannot wrap.
    sealRemaining_ -= std::min<uint64_t>(sealRemaining_, tmr_Seal.Interval());
    if (sealRemaining_ > 0) {
        // Example: 2 days and 5 s take two day-long ticks, then a 5000 ms tick that reaches 0.
        if (sealRemaining_ < tmr_Seal.Interval())
            tmr_Seal.SetInterval(static_cast<uint32_t>(sealRemaining_));
        return;
    }
    tmr_Seal.SetEnabled(false);
    // The host is asked to clear the seal only if the local user is still present, using the seal
    // number the record holds now.
    if (const TRoomUser* me = PresentUser(localUser_))
        host_.ClearSeal(localUser_, me->SealNumber());
}

} // namespace vlk

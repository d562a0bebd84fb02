#pragma once
// The layouts of the community screens: the help menu and help pages. Built here for the sample
// data set and for the tests of those screens, so both see the same controls and commands.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class LayoutWriter;

// "gui/hud/scr_help.slb": the panel 'baki'; chapter buttons 'BGNR', 'NATN', 'BATL', 'CARD',
// 'QUES' (1102 with their code); link buttons 'EULA', 'FAQ ', 'FRUM', 'TOS ' (1051 with their
// code); 'back' (901) and the close button 'bbtn' (901), which also serves in a game mode.
std::vector<uint8_t> BuildHelpMenuLayout();
// A help page: bubble 'bpid', scroll view 'svid' holding the content group 'gcid' of
// `contentHeight` (the view is 200 high), the slider area 'said' with the container 'slid' and
// its slider 'scon', the check box 'dont' and OK 'okbt' (900).
std::vector<uint8_t> BuildHelpPageLayout(int16_t contentHeight);

// The chat group that the domain and battle HUDs nest (as a group pane naming this layout): every
// id the chat box binds. The chat pane (frame 'chtK', panel 'chtP', scroll view 'chtS' with the
// wide line buffer 'cht1', input view 'InpS' with the wide field 'chtI', slider group 'chtR',
// buttons 'chtU' 1020 and 'chtD' 1021), the help pane beside it with 'hlpK', 'hlpP', 'hlpS',
// 'hlpT', 'hlsc', 'hlpI', 'hlsl', 'hlpU' and 'hlpD' (1020 and 1021 with 'help'), the panel
// 'chtB', the tab buttons 'tab1' to 'tab4' (2106 with their id) and 'chtV', 'hlpV' (1102 with
// 'chat' and 'help').
constexpr const char* kChatGroupLayout = "gui/HUD/chat_group.slb";
std::vector<uint8_t> BuildChatGroupLayout();

// The mailbox "gui/HUD/scr_mailbox.slb": the scroll view 'scid' holding the row group 'maid' and
// the list table 'taid', the list bar group 'sbid' (container 'slid', bar 'scon'), the scroll
// view 'MaiS' holding the text 'HisT' and the attachment pane 'Atta', the text bar group 'SldG'
// (container 'sldr', bar 'scon'), buttons 'nwbt' (1051 'NEWM'), 'rebt' (1051 'REMA'), 'debt'
// (1111), 'clbt' (901) and the arrows 'lsup', 'lsdn' (1020, 1021 with 'taid').
std::vector<uint8_t> BuildMailboxLayout();
// One mailbox row "gui/hud/mailbox_row.slb": the group 'mrow' holding 'attI', 'foid', 'sjid', 'paid'.
std::vector<uint8_t> BuildMailboxRowLayout();
// The composer "gui/HUD/scr_mailnew.slb": fields 'neid', 'peid', the body 'boid' in the view
// 'MaiS', the bar group 'SldG' (container 'sldr', bar 'scon'), buttons 'sdbt' (900), 'cnbt'
// (901), 'atta' (1051 'ATTA'), 'read' (1051 'RDML') and the arrows 'bdup', 'bdwn' (1020, 1021).
std::vector<uint8_t> BuildMailComposerLayout();
// The attachment picker "gui/HUD/scr_mail_attachment.slb": the card grid 'tabl' in the view
// 'grdV' (300 wide: six columns), its bar container 'slid' (bar 'scon'), resource buttons 'gldR',
// 'wodR', 'stnR', 'fodR' (1102 with 'GOLD', 'WOOD', 'STON', 'FOOD') over the hidden highlights
// 'gldB', 'wodB', 'stnB', 'fodB', the text 'name', the slots 'itm1', 'itm2' (each a group with
// the picture 'icon' and the count 'qty '), add 'i1++', 'i2++' (2101 with 0, 1), remove 'i1--',
// 'i2--' (2100 with 0, 1), 'okbt' (900), 'cnbt' (901) and 'inbx'.
std::vector<uint8_t> BuildMailAttachmentLayout();

// The social dialog "gui/HUD/scr_social.slb": tabs 'buyT', 'selT', 'encT' (1051 with 0, 1, 2) and
// their groups 'buyC', 'selC', 'encC' (the options group names the six channels), the table
// 'ltbl' in the view 'ltsv', the slider area 'lsct' (container 'lsld', bar 'scon'), 'pnav', the
// button group 'btct' with 'adbt' (910) and 'actb' (900), the arrows 'lsup', 'lsdn' (2102, 2103)
// and 'clbt' (901).
std::vector<uint8_t> BuildSocialLayout();
// A friend or ignored name "gui/hud/social_row.slb": the group 'srow' holding 'name', 'onln',
// 'fact', 'levl'.
std::vector<uint8_t> BuildSocialRowLayout();
// A chat tab's filters "gui/hud/scr_social_optionrow.slb": the group 'orow' holding 'name' and
// the check boxes 'chn1' to 'chn6' (2106).
std::vector<uint8_t> BuildSocialOptionRowLayout();

// The guild dialog "gui/HUD/scr_guild.slb": the table 'tabl' in the view 'scrv', the bar
// container 'sldr' (bar 'scon'), the totals 'bgld', 'bwod', 'bstn', 'bfod', 'totM', and the
// toolbar group 'btct' holding the background 'btbg' and the toolbars 'gmTb' (leave), 'OffT'
// (invite, promote, demote, remove: 1051 with 'invi', 'prom', 'demo', 'remo') and 'MemT' (chat,
// mail, mail all, leave: 'chat', 'mail', 'mAll', 'leav'); 'clbt' (901).
std::vector<uint8_t> BuildGuildLayout();
// The domain HUD's buttons of the guild 'GLDB', the store 'STOR' and the help menu 'HLPM' (1051
// with the code; ids as the codes), in a row under the HUD's top bar.
void AddCommunityButtons(LayoutWriter& layout);
// A member row "gui/HUD/guild_row.slb": the group 'grow' holding the faction picture 'fact', the
// texts 'natn', 'rank', 'levl', 'gold', 'wood', 'ston', 'food', 'last' and the buttons 'whis'
// (2104) and 'mail' (2105).
std::vector<uint8_t> BuildGuildRowLayout();
// The invitations "gui/HUD/scr_guild_invite.slb": 'name', 'body', 'mfac', 'mnam', 'mlev', 'left'
// (2100), 'righ' (2101), accept 'okbt' (900), decline 'nobt' (911), close 'clbt' (901).
std::vector<uint8_t> BuildGuildInviteLayout();

// The store "gui/hud/scr_store.slb": the tabs 'crdT', 'tokT', 'redT' (1051 with 0, 1, 2) in
// 'Tabs', the category table 'catT', the scroll view 'Scro' holding the offers table 'tabl', the
// bar container 'Slid' (bar 'scon'), the currency bar 'Coin' with 'coin', 'cqty' and the button
// 'cnbt', the card pane 'Card', the waiting group 'Wait', 'okbt' (900) and 'clbt' (901).
std::vector<uint8_t> BuildStoreLayout();
// An offer or pack row "gui/HUD/store_row.slb": the group 'srow' holding the pictures 'icon',
// 'icn2', 'icn3', 'pico' and the texts 'name', 'desc', 'pric', 'qtyT'.
std::vector<uint8_t> BuildStoreRowLayout();

// The sample set's community files (the layouts above and the booster pack types) with the
// paths the game loads them from.
std::vector<std::pair<std::string, std::vector<uint8_t>>> CommunityLayoutFiles();

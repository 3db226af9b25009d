// A form: its window and controls made from the stored layout, and the
// messages it answers.
#include "windowlib_parts.hpp"

#include <commctrl.h>

#include <algorithm>
#include <stdexcept>

#include "layout_rules.hpp"

namespace kvalmark::ui {
namespace {

using namespace parts;

void register_classes(WNDPROC form_procedure) {
  static const bool registered = [form_procedure] {
    WNDCLASSEXW form{};
    form.cbSize = sizeof form;
    form.style = CS_DBLCLKS;
    form.lpfnWndProc = form_procedure;
    form.hInstance = instance();
    form.hIcon = LoadIconW(instance(), L"MAINICON");
    form.hIconSm = static_cast<HICON>(LoadImageW(instance(), L"MAINICON", IMAGE_ICON,
                                                 GetSystemMetrics(SM_CXSMICON),
                                                 GetSystemMetrics(SM_CYSMICON), 0));
    form.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    form.lpszClassName = form_class;
    RegisterClassExW(&form);

    WNDCLASSEXW panel{};
    panel.cbSize = sizeof panel;
    // Its bevel follows its edges: a panel that grows is painted whole.
    panel.style = CS_HREDRAW | CS_VREDRAW;
    panel.lpfnWndProc = panel_procedure;
    panel.hInstance = instance();
    panel.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    panel.lpszClassName = panel_class;
    RegisterClassExW(&panel);
    return true;
  }();
  (void)registered;
}

// What a control's window text holds: its own text, or for a control that
// shows none, the name a screen reader gives it (a list view's too, which
// shows no text of its own); a box one types in or picks from holds only
// what is in it, and is named by the label before it.
const wchar_t* window_text(const stored::control& c) {
  const bool holds_entries = c.type == stored::kind::edit || c.type == stored::kind::combo_box;
  return c.text != nullptr || holds_entries ? c.text : c.accessible_name;
}

}  // namespace

form::form(const stored::window& layout, HWND owner, DWORD style, DWORD extended_style)
    : layout_(layout) {
  register_classes(procedure);
  if (!layout_.fill.system_face) {
    fill_ = gdi_object<HBRUSH>(
        CreateSolidBrush(RGB(layout_.fill.red, layout_.fill.green, layout_.fill.blue)));
  }
  HMENU menu = layout_.menu != 0 ? LoadMenuW(instance(), MAKEINTRESOURCEW(layout_.menu)) : nullptr;
  const int left = layout_.has_place ? layout_.left : CW_USEDEFAULT;
  const int top = layout_.has_place ? layout_.top : CW_USEDEFAULT;
  CreateWindowExW(extended_style, form_class, layout_.caption, style, left, top, 100, 100, owner,
                  menu, instance(), this);
  dpi_ = int(GetDpiForWindow(window_));
  create_controls();
}

form::~form() {
  if (window_ != nullptr) DestroyWindow(window_);
}

HWND form::control(stored::control_ref ref) const {
  // A control of another window's layout is a slip no handle can mend.
  if (ref.layout != &layout_) throw std::logic_error("a control of another window");
  return controls_.at(ref.index);
}

LRESULT CALLBACK form::procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_NCCREATE) {
    auto* self = static_cast<form*>(reinterpret_cast<CREATESTRUCTW*>(lparam)->lpCreateParams);
    self->window_ = window;
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  auto* self = reinterpret_cast<form*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (self == nullptr) return DefWindowProcW(window, message, wparam, lparam);
  if (message == WM_NCDESTROY) {
    SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    self->window_ = nullptr;
    return DefWindowProcW(window, message, wparam, lparam);
  }
  return self->on_message(message, wparam, lparam);
}

LRESULT form::default_message(UINT message, WPARAM wparam, LPARAM lparam) {
  return DefWindowProcW(window_, message, wparam, lparam);
}

LRESULT form::on_message(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_COMMAND:
      // Menu items, short cuts and button clicks; other notices are not ours.
      if (lparam == 0 || HIWORD(wparam) == BN_CLICKED) on_command(LOWORD(wparam));
      return 0;
    case WM_CTLCOLORSTATIC:
      return colour_label(reinterpret_cast<HDC>(wparam), reinterpret_cast<HWND>(lparam));
    case WM_CTLCOLORBTN: {
      const stored::control* c = stored_control(reinterpret_cast<HWND>(lparam));
      return reinterpret_cast<LRESULT>(c != nullptr && c->parent >= 0 ? button_face()
                                       : fill_.get() != nullptr       ? fill_.get()
                                                                      : button_face());
    }
    case WM_DRAWITEM: draw(*reinterpret_cast<const DRAWITEMSTRUCT*>(lparam)); return TRUE;
    case WM_ERASEBKGND: {
      RECT area;
      GetClientRect(window_, &area);
      FillRect(reinterpret_cast<HDC>(wparam), &area,
               fill_.get() != nullptr ? fill_.get() : button_face());
      return 1;
    }
    case WM_DPICHANGED:
      change_resolution(HIWORD(wparam), *reinterpret_cast<const RECT*>(lparam));
      return 0;
    case WM_SIZE: follow_anchors(); break;
    case WM_NEXTDLGCTL: move_focus(wparam, lparam); return 0;
    case WM_SHOWWINDOW:
      if (wparam) report_if_asked();
      break;
  }
  return default_message(message, wparam, lparam);
}

void form::create_controls() {
  for (const stored::control& c : layout_.controls()) {
    HWND parent = c.parent < 0 ? window_ : controls_[size_t(c.parent)];
    const wchar_t* window_class = L"STATIC";
    const wchar_t* text = window_text(c);
    DWORD style = WS_CHILD | WS_VISIBLE;
    DWORD extended = 0;
    switch (c.type) {
      case stored::kind::label:
        // Wrapped labels draw themselves (see wrapped_lines); a label that
        // names a control holds its mnemonic.
        style |=
            (c.buddy >= 0 ? 0 : SS_NOPREFIX) | (c.word_wrap ? SS_OWNERDRAW : SS_LEFTNOWORDWRAP);
        break;
      case stored::kind::picture: style |= SS_OWNERDRAW; break;
      case stored::kind::panel:
        window_class = panel_class;
        extended = WS_EX_CONTROLPARENT;
        break;
      case stored::kind::tool_button:
        window_class = L"BUTTON";
        style |= BS_OWNERDRAW;
        break;
      case stored::kind::push_button:
        window_class = L"BUTTON";
        style |= WS_TABSTOP | (c.is_default ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
        break;
      case stored::kind::edit:
        window_class = WC_EDITW;
        style |= WS_TABSTOP | ES_AUTOHSCROLL;
        extended = WS_EX_CLIENTEDGE;
        break;
      case stored::kind::combo_box:
        window_class = WC_COMBOBOXW;
        style |= WS_TABSTOP | WS_VSCROLL | (c.editable ? CBS_DROPDOWN : CBS_DROPDOWNLIST);
        break;
      case stored::kind::list_view:
        window_class = WC_LISTVIEWW;
        style |= WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS;
        extended = WS_EX_CLIENTEDGE;
        break;
    }
    HWND made = CreateWindowExW(extended, window_class, text, style, 0, 0, 0, 0, parent,
                                reinterpret_cast<HMENU>(INT_PTR(c.id)), instance(), nullptr);
    if (c.type == stored::kind::panel) {
      SetWindowLongPtrW(made, GWLP_USERDATA, static_cast<LONG_PTR>(c.bevel));
    }
    if (c.type == stored::kind::list_view) add_columns(made, c);
    controls_.push_back(made);
    if (c.hint != nullptr) add_tooltip(made, c.hint);
  }
  order_tabs();
  lay_out();
}

void form::add_columns(HWND list, const stored::control& c) {
  SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
  for (const stored::column& column : c.columns()) {
    std::wstring title = column.title != nullptr ? column.title : L"";
    LVCOLUMNW item{};
    item.mask = LVCF_TEXT | LVCF_WIDTH;
    item.pszText = title.data();
    item.cx = scaled(column.width);
    const auto at = WPARAM(&column - c.columns().data());
    SendMessageW(list, LVM_INSERTCOLUMNW, at, reinterpret_cast<LPARAM>(&item));
  }
}

void form::add_tooltip(HWND control, const wchar_t* hint) {
  if (tooltip_ == nullptr) {
    tooltip_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP,
                               CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, window_,
                               nullptr, instance(), nullptr);
  }
  std::wstring tip(hint_tooltip<wchar_t>(hint));
  TOOLINFOW tool{};
  tool.cbSize = sizeof tool;
  tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  tool.hwnd = window_;
  tool.uId = reinterpret_cast<UINT_PTR>(control);
  tool.lpszText = tip.data();
  SendMessageW(tooltip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
}

// What a dialog's own procedure does for the dialog manager, which asks
// for it when a label's mnemonic sends the focus to the box it names: the
// control `wparam` where `lparam` says so, else the next or (`wparam` set)
// the previous stop; a box one types in with its text selected.
bool form::keep_focus(WPARAM activation) {
  if (LOWORD(activation) == WA_INACTIVE) {
    if (HWND focus = GetFocus(); focus != nullptr && IsChild(window_, focus)) focus_ = focus;
    return false;
  }
  if (focus_ == nullptr || !IsChild(window_, focus_)) return false;
  SetFocus(focus_);
  return true;
}

void form::move_focus(WPARAM wparam, LPARAM lparam) {
  HWND target = LOWORD(lparam) != 0 ? reinterpret_cast<HWND>(wparam)
                                    : GetNextDlgTabItem(window_, GetFocus(), wparam != 0);
  if (target == nullptr) return;
  SetFocus(target);
  // An editable combo box gives the focus to its own edit box.
  HWND focused = GetFocus();
  if (focused != nullptr && (SendMessageW(focused, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL) != 0) {
    SendMessageW(focused, EM_SETSEL, 0, -1);
  }
}

const stored::control* form::stored_control(HWND control) const {
  const auto at = std::find(controls_.begin(), controls_.end(), control);
  return at == controls_.end() ? nullptr : &layout_.controls()[size_t(at - controls_.begin())];
}

}  // namespace kvalmark::ui

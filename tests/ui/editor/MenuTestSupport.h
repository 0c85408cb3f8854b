#pragma once

#include "ui/editor/MenuArea.h"
#include "core/ReelhouseAudioProcessor.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <optional>

/** Reading popup menus as text and holding the menu bar's menus and file chooser, so that tests
    choose items and files without any menu or dialog opening. Message thread. */
namespace MenuTestSupport
{
    /** One line per item, submenu items after their submenu with its path ("Window Size/100%"):
        "---" for a separator, "# text" for a section header, "text >" for a submenu, and the
        suffixes " (ticked)", " (disabled)" and " (no action)" (an enabled, plain item without
        action). */
    inline void describe (const juce::PopupMenu& menu, const juce::String& prefix, juce::StringArray& lines)
    {
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            const auto& item = it.getItem();
            if (item.isSeparator)
            {
                lines.add (prefix + "---");
                continue;
            }

            if (item.isSectionHeader)
            {
                lines.add (prefix + "# " + item.text);
                continue;
            }

            auto line = prefix + item.text + (item.subMenu != nullptr ? " >" : "");
            if (item.isTicked)
                line << " (ticked)";
            if (! item.isEnabled)
                line << " (disabled)";
            else if (item.subMenu == nullptr && item.action == nullptr)
                line << " (no action)";
            lines.add (line);

            if (item.subMenu != nullptr)
                describe (*item.subMenu, prefix + item.text + "/", lines);
        }
    }

    inline juce::StringArray describe (const juce::PopupMenu& menu)
    {
        juce::StringArray lines;
        describe (menu, {}, lines);
        return lines;
    }

    /** The item at a path such as "Window Size/150%", or null. */
    inline const juce::PopupMenu::Item* findItem (const juce::PopupMenu& menu, const juce::String& path)
    {
        const auto first = path.upToFirstOccurrenceOf ("/", false, false);
        const auto rest = path.fromFirstOccurrenceOf ("/", false, false);

        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            const auto& item = it.getItem();
            if (item.isSeparator || item.text != first)
                continue;

            if (rest.isEmpty())
                return &item;

            if (item.subMenu != nullptr)
                return findItem (*item.subMenu, rest);
        }

        return nullptr;
    }

    /** Runs the action of the item at the path as choosing it would; false when there is none. */
    inline bool choose (const juce::PopupMenu& menu, const juce::String& path)
    {
        const auto* item = findItem (menu, path);
        if (item == nullptr || ! item->isEnabled || item->action == nullptr)
            return false;

        item->action();
        return true;
    }

    /** Writes where the session's patch came from straight into the state, outside the undo history,
        as a load would leave it: type 0 none, 1 a cassette (base its path), 2 a pack patch (base the
        pack ID, path the patch's path in the pack). */
    inline void setPatchLocation (ReelhouseAudioProcessor& processor, int type, const juce::String& base,
                                  const juce::String& path, const juce::String& name)
    {
        auto& state = processor.getParameterState().state;
        state.setProperty ("Name", name, nullptr);
        state.setProperty ("PatchLocationType", type, nullptr);
        state.setProperty ("PatchLocationBase", base, nullptr);
        state.setProperty ("PatchLocationPath", path, nullptr);
    }

    /** Keeps the menu and the chooser the bar asks to show. */
    class HeldPresenter : public MenuArea::Presenter
    {
    public:
        void showMenu (juce::PopupMenu shown, juce::Component& target, std::function<void (int)> whenClosed) override
        {
            menu = std::move (shown);
            menuTarget = &target;
            onClose = std::move (whenClosed);
        }

        void chooseFile (juce::FileChooser&, std::function<void (const juce::File&)> whenChosen) override
        {
            onChosen = std::move (whenChosen);
        }

        /** Closes the held menu as the framework would, with the chosen item's ID (0 dismissed). */
        void closeMenu (int result = 0)
        {
            if (auto callback = std::exchange (onClose, nullptr))
                callback (result);
            menu.reset();
        }

        std::optional<juce::PopupMenu> menu;
        juce::Component* menuTarget = nullptr;
        std::function<void (int)> onClose;
        std::function<void (const juce::File&)> onChosen;
    };

    /** Puts a held presenter into the bar and returns it (the bar owns it). */
    inline HeldPresenter& holdPresenter (MenuArea& bar)
    {
        auto held = std::make_unique<HeldPresenter>();
        auto& ref = *held;
        bar.setPresenter (std::move (held));
        return ref;
    }
}

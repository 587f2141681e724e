#include "src/shell/learner_records/storage_notice.hpp"

#include "src/shell/learner_records/local_storage_database.hpp"
#include "src/shell/learner_records/profile_write_check.hpp"
#include "src/shell/rules/storage_notice_text.hpp"
#include "src/shell/web_view.hpp"

#include <gtk/gtk.h>

#include <iostream>

namespace veltanor {

namespace fs = std::filesystem;

namespace {

constexpr unsigned check_interval_seconds = 5;

struct ProfileWatch {
    GtkWindow* window = nullptr;  // cleared when the window goes
    fs::path data_folder;
    std::string title;
};

// The manual language choice as the pages stored it, if a database holds one.
std::optional<std::string> stored_language_choice(const fs::path& data_folder) {
    const fs::path folder = local_storage_folder(data_folder);
    for (const std::string& name : database_names_in(folder))
        if (auto choice = stored_text(folder / name, std::string(language_choice_key))) return choice;
    return std::nullopt;
}

void tell_parent(const ProfileWatch& watch, StorageNoticeKind kind) {
    if (!watch.window) return;
    const StorageNoticeText text =
        storage_notice_text(notice_language(stored_language_choice(watch.data_folder), page_language()), kind);
    GtkWidget* dialog = gtk_message_dialog_new(watch.window, GTK_DIALOG_DESTROY_WITH_PARENT, GTK_MESSAGE_WARNING,
                                               GTK_BUTTONS_NONE, "%s", text.heading.c_str());
    gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s", text.explanation.c_str());
    gtk_dialog_add_button(GTK_DIALOG(dialog), text.button.c_str(), GTK_RESPONSE_OK);
    gtk_window_set_title(GTK_WINDOW(dialog), watch.title.c_str());
    g_signal_connect(dialog, "response", G_CALLBACK(gtk_widget_destroy), nullptr);
    gtk_widget_show(dialog);
}

gboolean check_again(gpointer data) {
    auto* watch = static_cast<ProfileWatch*>(data);
    if (!watch->window) {
        delete watch;
        return G_SOURCE_REMOVE;
    }
    const auto problem = profile_write_problem_now(watch->data_folder);
    if (!problem) return G_SOURCE_CONTINUE;
    log_cannot_save(*problem);
    tell_parent(*watch, StorageNoticeKind::cannot_save);
    g_object_remove_weak_pointer(G_OBJECT(watch->window), reinterpret_cast<gpointer*>(&watch->window));
    delete watch;
    return G_SOURCE_REMOVE;
}

}  // namespace

void log_cannot_save(const std::string& problem) {
    std::cerr << "local storage: " << problem << "; new records are not saved" << std::endl;
}

void watch_profile_writes(GtkWindow* window, fs::path data_folder, std::string title,
                          std::optional<StartProblem> problem_at_start) {
    auto* watch = new ProfileWatch{window, std::move(data_folder), std::move(title)};
    if (problem_at_start) {
        tell_parent(*watch, problem_at_start->kind);
        delete watch;
        return;
    }
    g_object_add_weak_pointer(G_OBJECT(window), reinterpret_cast<gpointer*>(&watch->window));
    g_timeout_add_seconds(check_interval_seconds, check_again, watch);
}

}  // namespace veltanor

/*
 * Lets the user choose between USB and network and edit the first network scanner, and saves both
 * on OK. The constructor copies the entries and shows the front one. OK writes the fields back
 * into that entry, then saves the whole list through saveNetInfo and the choice through a profile
 * call. The dialog is accepted only when both writes succeeded; otherwise it warns and stays open.
 */
#include "dialog_network_device_type.h"

#include <cjson/cJSON.h>

#include <QCoreApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSaveFile>
#include <QVBoxLayout>

#include "app_log.h"
#include "prompts.h"
#include "qarnbase/path.h"
#include "qarnbase/profile.h"

namespace qarn::app {

namespace {

QString trType(const char* key) {
    return QCoreApplication::translate("DialogVostrelDeviceType", key);
}

QString localConfigFolder() {
    char folder[260] = {};
    // Failure is passed on as an empty string, which the callers test for. They append file names
    // directly, so the folder has to arrive with its trailing separator.
    if (LumoBase_GetLocalConfigPath(folder, sizeof folder) != 0) return QString();
    return QString::fromUtf8(folder);
}

}  // namespace

DialogVostrelDeviceType::DialogVostrelDeviceType(const std::vector<NetworkDeviceEntry>& entries,
                                                 QWidget* parent)
    : QDialog(parent), m_entries(entries) {
    setObjectName("DialogVostrelDeviceType");
    setWindowTitle(trType("Dialog"));
    auto* layout = new QVBoxLayout(this);
    auto* kinds = new QHBoxLayout();
    m_usb = new QRadioButton(trType("USB"), this);
    m_usb->setObjectName("radioButton_USB");
    m_network = new QRadioButton(trType("Network"), this);
    m_network->setObjectName("radioButton_Network");
    kinds->addWidget(m_usb);
    kinds->addWidget(m_network);
    layout->addLayout(kinds);
    auto* form = new QFormLayout();
    // Makes one labelled row. The labels are marked with QT_TRANSLATE_NOOP at the calls because
    // the translation tools cannot find a text that reaches trType through a variable.
    const auto field = [&](const char* name, const char* label) {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(name);
        form->addRow(trType(label), edit);
        return edit;
    };
    m_ip = field("lineEdit_IP", QT_TRANSLATE_NOOP("DialogVostrelDeviceType", "IP:"));
    m_port = field("lineEdit_Port", QT_TRANSLATE_NOOP("DialogVostrelDeviceType", "Port:"));
    m_name = field("lineEdit_Name", QT_TRANSLATE_NOOP("DialogVostrelDeviceType", "Name:"));
    m_model = field("lineEdit_Model", QT_TRANSLATE_NOOP("DialogVostrelDeviceType", "Model:"));
    layout->addLayout(form);
    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    auto* ok = new QPushButton(trType("OK"), this);
    ok->setObjectName("pushButton_OK");
    auto* cancel = new QPushButton(trType("Cancel"), this);
    cancel->setObjectName("pushButton_Cancel");
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);

    // With an empty list the fields stay blank, and OK skips writing them back for the same
    // reason.
    if (!m_entries.empty()) {
        const NetworkDeviceEntry& first = m_entries.front();
        m_ip->setText(first.ip);
        m_port->setText(QString::number(first.port));
        m_name->setText(first.name);
        m_model->setText(first.model);
    }
    m_usb->setChecked(true);
    // setChecked() emits no clicked signal, so the slot does not run and the fields must be set to
    // match the USB choice here.
    setNetworkFieldsEnabled(false);
    QMetaObject::connectSlotsByName(this);
}

void DialogVostrelDeviceType::setNetworkFieldsEnabled(bool enabled) {
    for (QLineEdit* edit : {m_ip, m_name, m_model}) edit->setEnabled(enabled);
}

void DialogVostrelDeviceType::on_radioButton_USB_clicked() {
    // Setting both buttons gives a direct call of the slot the same result as a click.
    m_usb->setChecked(true);
    m_network->setChecked(false);
    setNetworkFieldsEnabled(false);
}

void DialogVostrelDeviceType::on_radioButton_Network_clicked() {
    m_usb->setChecked(false);
    m_network->setChecked(true);
    setNetworkFieldsEnabled(true);
}

QByteArray DialogVostrelDeviceType::netInfoText(const std::vector<NetworkDeviceEntry>& entries) {
    cJSON* root = cJSON_CreateObject();
    cJSON* items = root ? cJSON_AddArrayToObject(root, "items") : nullptr;
    // From here on one flag carries success: the first failed allocation or insertion ends the
    // loop, and no partly built list is printed.
    bool built = items != nullptr;
    for (const NetworkDeviceEntry& e : entries) {
        if (!built) break;
        cJSON* item = cJSON_CreateObject();
        // The item joins the array before its fields are filled, so cJSON_Delete(root) frees it
        // even when a later field fails. cJSON copies the strings, so the temporary byte arrays
        // may go at once.
        built = item && cJSON_AddItemToArray(items, item) &&
                cJSON_AddStringToObject(item, "ip", e.ip.toUtf8().constData()) &&
                cJSON_AddNumberToObject(item, "port", e.port) &&
                cJSON_AddNumberToObject(item, "vid", e.vid) &&
                cJSON_AddNumberToObject(item, "pid", e.pid) &&
                cJSON_AddStringToObject(item, "name", e.name.toUtf8().constData()) &&
                cJSON_AddStringToObject(item, "model", e.model.toUtf8().constData());
    }
    QByteArray text;
    // An empty list still prints an object with an empty "items" array, so an empty result means
    // failure and nothing else; saveNetInfo relies on that.
    if (built) {
        char* printed = cJSON_Print(root);
        if (printed) text = printed;
        cJSON_free(printed);
    }
    cJSON_Delete(root);
    return text;
}

bool DialogVostrelDeviceType::saveNetInfo() {
    const QString folder = localConfigFolder();
    const QByteArray text = netInfoText(m_entries);
    if (folder.isEmpty() || text.isEmpty()) return false;
    // QSaveFile does not create folders, so the folder has to exist before the file is opened.
    if (LumoBase_CreateDir(folder.toUtf8().constData()) != 0) return false;
    // Written beside and renamed over the old file, so a failed write leaves the old list.
    QSaveFile file(folder + "netinfo.cfg");
    if (!file.open(QIODevice::WriteOnly)) return false;
    if (file.write(text) != text.size()) {
        // After a short write the temporary file is given up and commit() is not reached.
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

void DialogVostrelDeviceType::on_pushButton_OK_clicked() {
    if (!m_entries.empty()) {
        // Only the front entry is edited; its vid and pid, and all later entries, are saved as
        // they came in.
        NetworkDeviceEntry& first = m_entries.front();
        first.ip = m_ip->text();
        bool number = false;
        const int port = m_port->text().toInt(&number, 10);
        // Text that is no decimal number becomes port 0: "9100" gives 9100, while "91x" or an
        // empty field gives 0.
        first.port = number ? port : 0;
        first.name = m_name->text();
        first.model = m_model->text();
    }
    const QString folder = localConfigFolder();
    // Both writes are tried and their results kept apart, so a failed list does not stop the
    // device type from being written. The type is 0 for USB and 1 for network.
    const bool listSaved = saveNetInfo();
    const bool typeSaved =
        !folder.isEmpty() &&
        LumoBase_SetProfileInt((folder + "morvane.cfg").toUtf8().constData(), "adf-flat",
                               "dev-type", m_usb->isChecked() ? 0 : 1) == 0;
    if (!listSaved || !typeSaved) {
        WarnLog(g_logHandle, "the device type or network list could not be written in %s",
                folder.toUtf8().constData());
        prompts().warning(this, trType("Warning"),
                          trType("The device settings could not be saved in %1.").arg(folder));
        return;
    }
    accept();
}

void DialogVostrelDeviceType::on_pushButton_Cancel_clicked() { reject(); }

}  // namespace qarn::app

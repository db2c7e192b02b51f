// How the scanner is attached, by USB or over the network, and the network scanners' list:
// written to morvane.cfg ([adf-flat] dev-type) and netinfo.cfg in the local configuration folder.
#ifndef QARN_APP_SHELL_DIALOG_NETWORK_DEVICE_TYPE_H
#define QARN_APP_SHELL_DIALOG_NETWORK_DEVICE_TYPE_H

#include <QDialog>
#include <QString>
#include <vector>

class QLineEdit;
class QRadioButton;

namespace qarn::app {

struct NetworkDeviceEntry {
    QString ip;
    int port = 0;
    int vid = 0;
    int pid = 0;
    QString name;
    QString model;
};

class DialogVostrelDeviceType : public QDialog {
    Q_OBJECT
public:
    explicit DialogVostrelDeviceType(const std::vector<NetworkDeviceEntry>& entries = {},
                                     QWidget* parent = nullptr);

    const std::vector<NetworkDeviceEntry>& entries() const { return m_entries; }
    // Writes netinfo.cfg from the entry list (replacing the file whole); false when it could
    // not be written.
    bool saveNetInfo();
    // The JSON text of netinfo.cfg for the list (tab-indented).
    static QByteArray netInfoText(const std::vector<NetworkDeviceEntry>& entries);

public slots:
    void on_radioButton_USB_clicked();
    void on_radioButton_Network_clicked();
    void on_pushButton_OK_clicked();
    void on_pushButton_Cancel_clicked();

private:
    void setNetworkFieldsEnabled(bool enabled);

    std::vector<NetworkDeviceEntry> m_entries;
    QRadioButton* m_usb;
    QRadioButton* m_network;
    QLineEdit* m_ip;
    QLineEdit* m_port;
    QLineEdit* m_name;
    QLineEdit* m_model;
};

}  // namespace qarn::app

#endif

#pragma once
// TfrmEstacion: the editor of the Estaciones of Config.db (name, booth computer of its broadcast log, folder
// of its Grabex recordings, folder of its proof clips, folder of its spot files for the airing check, and on
// a page of its own the legal identity the Constancia states: holder, call sign, frequency and band,
// address and time zone), and
// TfrmEstacionClass, which tells a catalog how
// to list them. Estaciones write no activity-log rows and are not checked for similar names; folders are
// stored with a trailing "/".

#include "forms/ItemFrm.h"

class QLabel;
class QLineEdit;
class QPushButton;

class TfrmEstacionClass : public TFrmItemClass {
public:
    QString ClassName() const override;
    std::unique_ptr<TFrmItem> CreateEditor() const override;
    // Feminine: "la estación", "Nueva estación". ItemName also names the stored grid layouts.
    int Gender() const override;              // 1
    QString ItemName() const override;        // "Estación"
    QString ItemWord() const override;        // "estación"
    QString ItemPluralName() const override;  // "Estaciones"
    QString TableName() const override;       // "Estaciones"
    void GetColumns(TColumnDefinitionArray &Defs) const override;
    bool LogsActivity() const override;        // false
    bool ChecksSimilarNames() const override;  // false
};

class TfrmEstacion : public TFrmItem {
    Q_OBJECT

public:
    TfrmEstacion(Creation creation, QWidget *Owner);

    static const TfrmEstacionClass &Class();
    const TFrmItemClass &ItemClass() const override;

    QLineEdit *cxDBTextEdit1() const { return cxDBTextEdit1_; }
    QLineEdit *cxDBTextEdit2() const { return cxDBTextEdit2_; }
    QLineEdit *edRutaGrabex() const { return edRutaGrabex_; }
    QLineEdit *edRutaFidelos() const { return edRutaFidelos_; }
    QPushButton *btnRutaGrabex() const { return btnRutaGrabex_; }
    QPushButton *btnRutaFidelos() const { return btnRutaFidelos_; }
    QLineEdit *edRutaAudios() const { return edRutaAudios_; }
    QPushButton *btnRutaAudios() const { return btnRutaAudios_; }
    QWidget *tsIdentidad() const { return tsIdentidad_; }
    QLineEdit *edNombreLegal() const { return edNombreLegal_; }
    QLineEdit *edSiglas() const { return edSiglas_; }
    QLineEdit *edFrecuencia() const { return edFrecuencia_; }
    QLineEdit *edDomicilio() const { return edDomicilio_; }
    QLineEdit *edZonaHoraria() const { return edZonaHoraria_; }

    // The folder browser with Title as its text; the chosen folder, or empty when cancelled.
    static QString ChooseFolder(const QString &Title);

protected:
    // The recordings and clips folders end in "/" (an empty one becomes "/"); the spot folder is optional
    // and stays empty when empty.
    void BeforeSave() override;
    // A new Estación, and one saved before the time zone existed, start with the machine's zone.
    void InitNewItem() override;
    void InitEditItem() override;
    // The time zone must be a zone name this machine knows ("America/Mexico_City").
    bool Validate(QStringList &Errors) override;

private:
    void btnRutaGrabexClick();
    void btnRutaFidelosClick();
    void btnRutaAudiosClick();
    void ChooseInto(QLineEdit *Edit, const QString &Field, const QString &Title);
    void EndFolder(QLineEdit *Edit, const QString &Field);
    void ZonaPorOmision();
    void CreaPaginaIdentidad();

    QLineEdit *cxDBTextEdit1_;
    QLineEdit *cxDBTextEdit2_;
    QLineEdit *edRutaGrabex_;
    QLineEdit *edRutaFidelos_;
    QPushButton *btnRutaGrabex_;
    QPushButton *btnRutaFidelos_;
    QLineEdit *edRutaAudios_;
    QPushButton *btnRutaAudios_;
    QWidget *tsIdentidad_;
    QLineEdit *edNombreLegal_;
    QLineEdit *edSiglas_;
    QLineEdit *edFrecuencia_;
    QLineEdit *edDomicilio_;
    QLineEdit *edZonaHoraria_;
};

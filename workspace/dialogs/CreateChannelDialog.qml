// "Üst kanal oluştur": the new community's name.
NameDialog {
    title: "Üst kanal oluştur"
    fieldCaption: "Kanal adı"
    submitText: "Oluştur"
}

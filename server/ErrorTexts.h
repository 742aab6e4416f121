/*
 * Supplies the Turkish sentences for refused or failed requests and gateway frames, one function
 * per sentence. Each returns a QString from a fixed UTF-16 literal, takes no arguments and touches
 * no shared state, so they can be called in any order. The limits quoted in some sentences are
 * plain text: nothing here checks them, and changing a number changes what users read, not what is
 * enforced.
 */
#pragma once

#include <QString>

// The lines the service sends in `error`: users read them as they come.
namespace zarimok::server::errors {

using namespace Qt::Literals::StringLiterals;

inline QString invalidBody()
{
    return u"Geçersiz istek"_s;
}
inline QString bodyTooLarge()
{
    return u"İstek çok büyük"_s;
}
inline QString headTooLarge()
{
    return u"İstek başlıkları çok büyük"_s;
}
inline QString requestTimeout()
{
    return u"İstek zaman aşımına uğradı"_s;
}
inline QString tooManyLoginAttempts()
{
    return u"Çok fazla giriş denemesi, lütfen biraz sonra tekrar dene"_s;
}
inline QString serverBusy()
{
    return u"Sunucu şu anda çok meşgul, lütfen biraz sonra tekrar dene"_s;
}
// Gateway::onFrame() answers with this when the frame budget shared by all connections of an
// account is used up.
inline QString tooManyRequests()
{
    return u"Çok hızlı gönderiyorsun, lütfen biraz yavaşla"_s;
}
inline QString notFound()
{
    return u"Bulunamadı"_s;
}
inline QString methodNotAllowed()
{
    return u"Bu yöntem desteklenmiyor"_s;
}
// Names no cause: when a gateway frame fails on a StoreError, the details go to the log and the
// user gets this line.
inline QString serverFault()
{
    return u"Sunucu hatası, lütfen tekrar dene"_s;
}
// On the gateway this goes through refuse() rather than sendError(), both for a token that matches
// no session and for a session revoked later.
inline QString unauthenticated()
{
    return u"Oturum geçersiz, lütfen yeniden giriş yap"_s;
}
// Names address and password together, so the text does not tell which of the two was wrong.
inline QString badCredentials()
{
    return u"E-posta veya şifre hatalı"_s;
}
inline QString emailTaken()
{
    return u"Bu e-posta adresi zaten kayıtlı"_s;
}
inline QString invalidUsername()
{
    return u"Kullanıcı adı 2 ile 32 karakter arasında olmalı"_s;
}
inline QString usernameTaken()
{
    return u"Bu kullanıcı adı alınmış"_s;
}
inline QString hiddenCharactersInName()
{
    return u"Ad görünmeyen ya da yön değiştiren karakter içeremez"_s;
}
inline QString invalidEmail()
{
    return u"Geçerli bir e-posta adresi gir"_s;
}
inline QString invalidPassword()
{
    return u"Şifre 8 ile 128 karakter arasında olmalı"_s;
}
inline QString invalidChannelName()
{
    return u"Üst kanal adı 2 ile 32 karakter arasında olmalı"_s;
}
inline QString invalidRoomName()
{
    return u"Oda adı 2 ile 32 karakter arasında olmalı"_s;
}
inline QString invalidRoomKind()
{
    return u"Oda türü TEXT ya da VOICE olmalı"_s;
}
inline QString invalidRole()
{
    return u"Rol admin ya da member olmalı"_s;
}
inline QString blankMessage()
{
    return u"Mesaj boş olamaz"_s;
}
inline QString controlCharacterInMessage()
{
    return u"Mesaj denetim karakteri içeremez"_s;
}
inline QString messageTooLong()
{
    return u"Mesaj en fazla 4000 karakter olabilir"_s;
}
inline QString ownedChannelLimit()
{
    return u"En fazla iki üst kanala sahip olabilirsin"_s;
}
inline QString roomLimit()
{
    return u"Bir üst kanalda en fazla 200 oda olabilir"_s;
}
// A limit per user, where memberLimit() is one per channel.
inline QString joinedChannelLimit()
{
    return u"En fazla 100 üst kanalda bulunabilirsin"_s;
}
// The dot in 10.000 is the Turkish thousands separator: ten thousand members.
inline QString memberLimit()
{
    return u"Bu üst kanal dolu, en fazla 10.000 üye olabilir"_s;
}
inline QString channelNotFound()
{
    return u"Üst kanal bulunamadı"_s;
}
inline QString roomNotFound()
{
    return u"Oda bulunamadı"_s;
}
inline QString memberNotFound()
{
    return u"Üye bulunamadı"_s;
}
inline QString userNotFound()
{
    return u"Kullanıcı bulunamadı"_s;
}
inline QString conversationNotFound()
{
    return u"Sohbet bulunamadı"_s;
}
inline QString messageNotFound()
{
    return u"Mesaj bulunamadı"_s;
}
inline QString editOwnOnly()
{
    return u"Yalnızca kendi mesajını düzenleyebilirsin"_s;
}

inline QString invalidPageSize()
{
    return u"Sayfa boyutu 1 ile 100 arasında olmalı"_s;
}
inline QString inviteNotFound()
{
    return u"Davet kodu geçersiz"_s;
}
inline QString notAMember()
{
    return u"Bu üst kanalın üyesi değilsin"_s;
}
inline QString notAllowed()
{
    return u"Bu işlem için yetkin yok"_s;
}
inline QString ownerOnly()
{
    return u"Bunu yalnızca üst kanalın sahibi yapabilir"_s;
}
inline QString ownerRoleFixed()
{
    return u"Üst kanal sahibinin rolü değiştirilemez"_s;
}
inline QString ownerCannotLeave()
{
    return u"Üst kanalın sahibi ayrılamaz"_s;
}
inline QString ownerCannotBeRemoved()
{
    return u"Üst kanalın sahibi çıkarılamaz"_s;
}
inline QString noSharedChannel()
{
    return u"Bu kullanıcıyla ortak bir üst kanalın yok"_s;
}
inline QString notAParticipant()
{
    return u"Bu sohbetin katılımcısı değilsin"_s;
}
// voiceJoin() checks access first, so this reaches users who may enter the room but picked one of
// another kind.
inline QString notAVoiceRoom()
{
    return u"Bu bir ses odası değil"_s;
}
inline QString notATextRoom()
{
    return u"Bu bir yazı odası değil"_s;
}

// Gateway
inline QString identifyFirst()
{
    // Answers a known operation sent before IDENTIFY has succeeded; an unknown one gets
    // unknownOperation() even then.
    return u"Önce kimliğini doğrulamalısın"_s;
}
inline QString alreadyIdentified()
{
    return u"Bu bağlantı zaten doğrulandı"_s;
}
inline QString malformedFrame()
{
    return u"Geçersiz çerçeve"_s;
}
inline QString binaryFrame()
{
    return u"İkili çerçeve desteklenmiyor"_s;
}
inline QString frameTooLarge()
{
    return u"Çerçeve çok büyük"_s;
}
inline QString unknownOperation()
{
    return u"Bilinmeyen işlem"_s;
}
// Covers a missing field and one of the wrong type alike: VOICE_STATE gets it when micOn is not a
// boolean.
inline QString badFields()
{
    return u"Eksik ya da hatalı alan"_s;
}
// The answer to VOICE_MEME without a voice entry; VOICE_STATE in the same situation is dropped
// without a reply.
inline QString notInVoice()
{
    return u"Bir ses odasında değilsin"_s;
}
inline QString unknownMeme()
{
    return u"Bilinmeyen klip"_s;
}

} // namespace zarimok::server::errors

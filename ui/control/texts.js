// The texts the control page shows.
export const TEXTS = {
  checking: "Conferindo sua conexão…",
  open: "A Murel está aberta. Você pode voltar a ela ou conferir atualizações.",
  signedOut: "Entre na sua conta pelo navegador para abrir a Murel.",
  offline: "A Murel precisa de conexão com a internet.",
  waiting: "Autorize a conexão no navegador. Aguardando sua decisão…",
  signedIn: "A Murel está aberta.",
  signInFailed: "Para tentar novamente, inicie outra conexão pelo navegador.",
  searching: "Buscando atualização…",
  latest: "Você está usando a versão mais recente.",
  downloading: (version) => `Baixando a versão ${version}…`,
  ready: (version) => `Versão ${version} pronta. Reinicie quando terminar seu trabalho.`,
  prepareFailed: "Não foi possível preparar a atualização. Você pode continuar usando a Murel.",
  installing: "Instalando a atualização…",
  installFailed: "A atualização não foi concluída. Confira a janela da Murel antes de tentar novamente.",
};

export const POLL_INTERVAL_MS = 4000;
export const CHECK_TIMEOUT_MS = 25000;
export const CHECK_INTERVAL_MS = 21600000; // six hours
